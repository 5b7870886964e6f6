#pragma once
#include "bankcraft/core/TableMerge.h"

#include "Connection.h"

#include <QList>
#include <QPair>
#include <QString>

struct Settings;

namespace bankcraft {

class ProgressSink;

// A question as the report of new and obsolete questions shows it.
struct ReportQuestion {
    int sysQuestCode = 0;
    int sysQuestLevel = 0;
    int razdCode = 0;
    int glavaCode = 0;
    int paraCode = 0;
    int questCode = 0;
    QString questText;
    // Programmes that hold an obsolete question: code and name.
    QList<QPair<int, QString>> programmes;
};

// The questions a package removes from the bank (those below the package's level that it lacks)
// and those it adds, each list ordered by level and then by code.
struct QuestionLists {
    QList<ReportQuestion> obsolete;
    QList<ReportQuestion> added;
    bool isEmpty() const { return obsolete.isEmpty() && added.isEmpty(); }
};

// Rows inserted, updated, deleted and left alone per table, in the order of the merge.
using ReceiptCounts = QList<QPair<QString, MergeCounts>>;

// An update package being received into the bank.
class PackageReceipt {
  public:
    // Opens the package with the package account of the settings and reads its level. Throws
    // db::Error, also when the package's "CurLevel" row is missing or holds no level.
    PackageReceipt(const QString& file, const Settings& settings);
    ~PackageReceipt();
    PackageReceipt(const PackageReceipt&) = delete;
    PackageReceipt& operator=(const PackageReceipt&) = delete;

    int level() const { return m_level; }

    // Compares the package's questions with the bank's questions below the package's level; only
    // reads. Throws db::Error.
    QuestionLists compareQuestions(db::Connection& bank);

    // Makes the bank's topics, documents, pairs, questions and answers equal to the package's and
    // gives the bank the package's level, all in one transaction: when anything fails the bank
    // stays exactly as it was and db::Error is thrown.
    ReceiptCounts receive(db::Connection& bank, ProgressSink& progress);

  private:
    db::Connection m_package;
    db::Transaction m_read;
    int m_level = 0;
};

} // namespace bankcraft
