#pragma once
#include <QString>
#include <QVector>

namespace testdesk {

// One document of a topic in a composed test.
struct TDoc {
    int DocLevel = 0;
    int DocCode = 0;
    int QCnt = 0;   // questions of the programme in this topic and document
    int SelCnt = 0; // questions to draw; for a grouped document the count of its whole group
    int Grp = 0;    // group number within the topic; 0 = not grouped
    QString DocName;
};

// One topic of the programme with its documents, in the order of the topic and document queries.
// Containers count from 0 here: topic i of the list is Composition[i], its document j is Docs[j].
struct TTema {
    int TemaLevel = 0;
    int TemaCode = 0;
    int QCnt = 0;   // sum of the documents' QCnt
    int SelCnt = 0; // questions chosen in this topic, a group counted once
    QString TemaName;
    QVector<TDoc> Docs;
};

using TemaList = QVector<TTema>;

// One saved row of a test (TASKLIST): the count and group of a document of a topic.
struct TaskListRow {
    int TemaCode = 0;
    int TemaLevel = 0;
    int DocCode = 0;
    int DocLevel = 0;
    int QuestCnt = 0;
    int Grp = 0;
};

// Renumbers the topic's groups 1, 2, 3 ... in order of their first appearance; ungrouped documents
// keep 0. Documents of one group keep sharing their number.
void RenGroup(TTema& tema);

// Orders the documents by group, ungrouped first, keeping the previous order within equal groups.
void SortTemaDoc(TTema& tema);

// The highest group number of the topic + 1 (1 when it has no groups).
int nextFreeGroup(const TTema& tema);

// Questions chosen in the topic: the documents' SelCnt, each group counted once (its first member
// counts, members that follow with the same Grp are skipped).
int selectedCount(const TTema& tema);

// selectedCount over all topics.
int selectedTotal(const TemaList& composition);

// Sum of the topics' QCnt ("Всего вопросов:").
int questionTotal(const TemaList& composition);

// Puts the saved counts and groups of a test into a freshly built composition: each row finds its
// topic and document by code and level (rows that match nothing are skipped); then every topic is
// sorted by group and its SelCnt set with each group counted once.
void applyTaskList(TemaList& composition, const QVector<TaskListRow>& rows);

} // namespace testdesk
