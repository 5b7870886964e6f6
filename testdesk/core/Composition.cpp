/*
 * Operations on a composed test's topics and documents. These cover group renumbering, ordering by
 * group, counts with each group counted once, and loading saved TASKLIST rows into a composition.
 * selectedCount counts a group once only when its members are adjacent, which SortTemaDoc
 * provides. applyTaskList therefore sorts every topic before computing its SelCnt.
 */
#include "testdesk/core/Composition.h"

#include <QHash>
#include <algorithm>

namespace testdesk {

void RenGroup(TTema& tema) {
    // Maps each old group number to its new one. For example, groups 5, 0, 3, 5 become 1, 0, 2, 1.
    QHash<int, int> renumbered;
    for (TDoc& d : tema.Docs) {
        if (d.Grp == 0)
            continue;
        auto it = renumbered.find(d.Grp);
        if (it == renumbered.end())
            it = renumbered.insert(d.Grp, int(renumbered.size()) + 1);
        d.Grp = it.value();
    }
}

void SortTemaDoc(TTema& tema) {
    // The stable sort keeps the documents of one group in their earlier order.
    std::stable_sort(tema.Docs.begin(), tema.Docs.end(),
                     [](const TDoc& a, const TDoc& b) { return a.Grp < b.Grp; });
}

int nextFreeGroup(const TTema& tema) {
    int highest = 0;
    for (const TDoc& d : tema.Docs)
        highest = std::max(highest, d.Grp);
    return highest + 1;
}

int selectedCount(const TTema& tema) {
    int sum = 0;
    int previousGrp = 0;
    // Counts the first document of each run of equal Grp. With Grp 0, 1, 1 and SelCnt 2, 4, 4 the
    // result is 6. Every ungrouped document counts.
    for (const TDoc& d : tema.Docs) {
        if (d.Grp == 0 || d.Grp != previousGrp)
            sum += d.SelCnt;
        previousGrp = d.Grp;
    }
    return sum;
}

int selectedTotal(const TemaList& composition) {
    int sum = 0;
    for (const TTema& t : composition)
        sum += selectedCount(t);
    return sum;
}

int questionTotal(const TemaList& composition) {
    int sum = 0;
    for (const TTema& t : composition)
        sum += t.QCnt;
    return sum;
}

void applyTaskList(TemaList& composition, const QVector<TaskListRow>& rows) {
    // Topic and document are both matched by code and level. A row that matches nothing changes
    // nothing.
    for (const TaskListRow& r : rows) {
        const auto tema = std::find_if(composition.begin(), composition.end(), [&](const TTema& t) {
            return t.TemaCode == r.TemaCode && t.TemaLevel == r.TemaLevel;
        });
        if (tema == composition.end())
            continue;
        const auto doc = std::find_if(tema->Docs.begin(), tema->Docs.end(), [&](const TDoc& d) {
            return d.DocCode == r.DocCode && d.DocLevel == r.DocLevel;
        });
        if (doc == tema->Docs.end())
            continue;
        doc->SelCnt = r.QuestCnt;
        doc->Grp = r.Grp;
    }
    // Sorting must come before selectedCount, so that group members sit next to each other.
    for (TTema& t : composition) {
        SortTemaDoc(t);
        t.SelCnt = selectedCount(t);
    }
}

} // namespace testdesk
