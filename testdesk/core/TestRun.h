#pragma once
#include <QList>
#include <QString>

namespace testdesk {

// One option of a question as shown in a test run.
struct TAnsEl {
    int Num = 0; // display number: position in the shuffled order, from 1
    int AnsCode = 0;
    int Correct = 0; // 1 for a correct option, 0 for a wrong one
    QString AnsText;
    bool Selected = false; // chosen by the employee
};

// One question of a test run, in the order of asking.
struct TQuestEl {
    QString QuestText;
    QString HelpFile;
    QString DocName;
    QString PictTmpFile; // the picture in the picture cache, or empty
    QString PictComment;
    int TemaCode = 0;
    int TemaLevel = 0;
    int SysQuestCode = 0;
    int SysQuestLevel = 0;
    bool Marked = false;   // the employee's own flag "Пометка"; not scored
    QList<TAnsEl> Answers; // in display order
};

using QuestList = QList<TQuestEl>;

// A question's key in the bank.
struct QuestKey {
    int code = 0;
    int level = 0;
    friend bool operator==(const QuestKey&, const QuestKey&) = default;
};

} // namespace testdesk
