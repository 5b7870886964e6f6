#pragma once
#include "DemoContent.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// The demo data as rows, ready to be written into the three databases and the library. Built once
// from the content tables with a fixed-seed generator, so two builds are identical.
namespace demo {

struct QuestKey {
    int code = 0;
    int level = 0;
    bool operator==(const QuestKey&) const = default;
};

struct DocumentRow {
    int code;
    int level;
    QString name;
    QString file; // DOC.DocFile: folder\Index.htm
    const DocumentDef* def;
};

struct AnswerRow {
    int code;
    QString text;
    bool correct;
};

struct QuestionRow {
    QuestKey key;
    int topic, topicLevel;
    int doc, docLevel;
    int razd, glava, para, number;
    QString text;
    QString helpFile;
    QString pictFile; // extension with its dot, or empty
    QString pictComment;
    QByteArray pictBody;
    QList<AnswerRow> answers;

    int correctCount() const;
};

struct ProgrammeRow {
    int code, level, number;
    QString name;
    QList<QuestKey> questions;
};

struct CardRow {
    int code;
    QString name;
    QList<QuestKey> questions;
};

struct CardSetRow {
    int code;
    QString name;
    QList<CardRow> cards;
};

struct ProtAnswerRow {
    int code;
    QString text;
    int correct, selected, correctSelected;
};

struct ProtQuestionRow {
    int topic, topicLevel; // -1, -1 on a card test
    QuestKey key;
    QString text, helpFile, pictFile, pictComment;
    QByteArray pictBody;
    int ansCnt, selAns, corrAns;
    QVariant ball;                // null under testing type 1
    QList<ProtAnswerRow> answers; // in the order shown
};

struct ProtTopicRow {
    int code, level;
    QString name;
};

struct ProtocolRow {
    int code;
    QDateTime date;
    QString fio, firmName, postName, progName, temaText, testName, examiner;
    int testType;
    double correct, wrong, missed, ex, good, satisf;
    int keepQuest, showAnsCnt, showNextDate;
    QVariant nextDate; // QDate, or null when the type sets no next date
    double testTime;
    double mark;
    int cardTest;
    QList<ProtTopicRow> topics;
    QList<ProtQuestionRow> questions;
};

struct Model {
    QList<TopicDef> topics;
    QList<DocumentRow> documents;
    QList<QuestionRow> questions;
    QList<ProgrammeRow> programmes;
    QList<TestTypeDef> testTypes;
    QList<TaskDef> tasks;
    QList<CardSetRow> cardSets;
    QList<ProtocolRow> protocols;
    QStringList firms, posts;
    QList<PersonDef> people;

    const QuestionRow& question(const QuestKey& key) const;
    const TopicDef& topic(int code) const;
};

// Builds the whole demo data set; throws std::runtime_error when the content tables contradict
// themselves (a point out of range, too few options, a saved test asking for more than there is).
// `picturesWithText` draws the captions inside the pictures, which needs a font.
Model buildModel(bool picturesWithText);

// The date of the next test after `date`: whole years to the day before the anniversary, a fraction
// of a year as that many 365-day years rounded half to even, minus one day; never on a weekend.
QDate nextTestDate(double years, const QDate& date);

} // namespace demo
