#pragma once
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace demo {

// What the demo command reports: every figure is counted from the data actually written.
struct DemoSummary {
    int topics = 0, documents = 0, questions = 0, answers = 0, multiCorrect = 0, pictures = 0, helpLinks = 0;
    int programmes = 0, testTypes = 0, tasks = 0, cardSets = 0, cards = 0;
    int firms = 0, posts = 0, people = 0;
    int protocols = 0;
    int libraryPages = 0;
    bool picturesWithText = false;
};

// A refusal or failure of the demo command, with a message for the user.
class DemoError : public std::runtime_error {
  public:
    explicit DemoError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

  private:
    QString m_message;
};

// The files the demo data consist of, relative to its folder: the three databases under Base and
// the library catalogue under LIB.
QStringList demoDatabaseFiles();
QString demoLibraryIndex();

// Writes the demo data into `dir`: Base/ZELV_BTZ.demo, Base/ZELV_Person.demo, Base/ZELV_Prot.demo and
// the library under LIB. When any of those files exists already it refuses (DemoError) unless
// `force`, which replaces them. The databases are built under temporary names and take their real
// names only when all three are complete, so a failure leaves the earlier files as they were.
DemoSummary writeDemo(const QString& dir, bool force);

// The summary as the command prints it: a few lines of counts.
QString formatSummary(const DemoSummary& summary, const QString& dir);

} // namespace demo
