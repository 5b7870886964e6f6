/*
 * Editing logic behind the composition window. showTopic builds the grid rows of one topic from
 * the shared TemaList. Single documents come first, then one row per group, and each row keeps the
 * indexes of its documents. Edits change only the rows' text until copyBack writes the parsed
 * counts back into the documents. leaveTopic does that after renumbering the groups, and grouping
 * does it before changing Grp. Totals combine the current grid with the stored counts of the other
 * topics.
 */
#include "testdesk/core/CompositionEditor.h"

#include <algorithm>

namespace testdesk {

namespace {
// Base-10 parse of the trimmed text. For example, " 7 " gives 7, while an empty text or "7a"
// fails.
bool parseCount(const QString& text, int* value) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}
} // namespace

int countValue(const QString& text) {
    int v = 0;
    return parseCount(text, &v) ? v : 0;
}

void CompositionEditor::showTopic(int topic) {
    // Rows and the next group number are reset before any check. An invalid index leaves an empty
    // grid and topic -1.
    m_rows.clear();
    m_topic = topic;
    m_nextGroup = 1;
    if (!hasTopic()) {
        m_topic = -1;
        return;
    }
    const TTema& tema = m_composition[m_topic];
    QVector<int> groups;
    for (int i = 0; i < tema.Docs.size(); ++i) {
        const TDoc& d = tema.Docs[i];
        if (d.Grp != 0) {
            if (!groups.contains(d.Grp))
                groups.append(d.Grp);
            continue;
        }
        DocGridRow row;
        row.docs = {i};
        row.code = QString::number(d.DocCode);
        row.level = QString::number(d.DocLevel);
        row.name = d.DocName;
        row.total = d.QCnt;
        row.count = QString::number(d.SelCnt);
        m_rows.append(row);
    }
    // Group rows follow the single rows, in ascending group number.
    std::sort(groups.begin(), groups.end());
    for (int grp : std::as_const(groups)) {
        DocGridRow row;
        row.grp = grp;
        QStringList entries;
        for (int i = 0; i < tema.Docs.size(); ++i) {
            const TDoc& d = tema.Docs[i];
            if (d.Grp != grp)
                continue;
            row.docs.append(i);
            row.total += d.QCnt;
            // The group shows the count of its last member; grouping keeps all members equal.
            row.count = QString::number(d.SelCnt);
            // Each member adds a "{code/level} name" entry. The entries are joined by blank lines.
            entries << QStringLiteral("{%1/%2} %3").arg(d.DocCode).arg(d.DocLevel).arg(d.DocName);
        }
        row.name = entries.join(QStringLiteral("\n\n"));
        m_rows.append(row);
    }
    // For groups 2 and 5 the next free group is 6. Without groups it stays 1.
    if (!groups.isEmpty())
        m_nextGroup = groups.last() + 1;
    refreshTopicCount();
}

void CompositionEditor::copyBack() {
    if (!hasTopic())
        return;
    TTema& tema = m_composition[m_topic];
    // Every member of a group receives the row's count. A group row "4" over three documents sets
    // each SelCnt to 4, and selectedCount counts the group once.
    for (const DocGridRow& row : std::as_const(m_rows)) {
        const int count = countValue(row.count);
        for (int i : row.docs)
            if (i < tema.Docs.size())
                tema.Docs[i].SelCnt = count;
    }
}

void CompositionEditor::leaveTopic() {
    if (!hasTopic())
        return;
    // RenGroup changes only Grp and does not move documents. The indexes held by the rows
    // therefore still point at the right documents for copyBack.
    RenGroup(m_composition[m_topic]);
    copyBack();
    // Renumbering changed the group numbers the rows hold; the grid shows the same rows again.
    showTopic(m_topic);
}

void CompositionEditor::moveToTopic(int topic) {
    leaveTopic();
    showTopic(topic);
}

void CompositionEditor::setCount(int row, const QString& text) {
    if (row < 0 || row >= m_rows.size())
        return;
    // The raw text is kept. In the sums a non-integer counts as 0.
    m_rows[row].count = text;
    refreshTopicCount();
}

QString CompositionEditor::leaveRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return {};
    DocGridRow& r = m_rows[row];
    int value = 0;
    QString message;
    // A non-integer leaves value at 0, so the row becomes "0".
    if (!parseCount(r.count, &value))
        message = CountError;
    // A negative count would make the draw's group shares loop for ever; it is taken as none.
    value = std::clamp(value, 0, std::max(r.total, 0));
    r.count = QString::number(value);
    refreshTopicCount();
    return message;
}

void CompositionEditor::leaveGrid() {
    for (DocGridRow& r : m_rows) {
        int value = 0;
        // Unparseable text is left as typed here. Only leaveRow replaces it.
        if (!parseCount(r.count, &value))
            continue;
        if (value >= r.total)
            r.count = QString::number(r.total);
        else if (value < 0)
            r.count = QStringLiteral("0");
    }
    refreshTopicCount();
}

void CompositionEditor::toggleMark(int row) {
    if (row >= 0 && row < m_rows.size())
        m_rows[row].marked = !m_rows[row].marked;
}

void CompositionEditor::regroupMarked(bool intoNewGroup) {
    if (!hasTopic())
        return;
    // Counts typed into unmarked rows are saved first, because the rows are rebuilt below.
    copyBack();
    TTema& tema = m_composition[m_topic];
    // Grouping uses the next free number, so marked existing groups merge into it. Ungrouping uses
    // 0.
    const int grp = intoNewGroup ? m_nextGroup : 0;
    for (const DocGridRow& row : std::as_const(m_rows)) {
        if (!row.marked)
            continue;
        for (int i : row.docs) {
            if (i >= tema.Docs.size())
                continue;
            tema.Docs[i].Grp = grp;
            tema.Docs[i].SelCnt = 0;
        }
    }
    // Sorting reorders Docs. showTopic then rebuilds the rows with fresh indexes, and every mark
    // is cleared.
    SortTemaDoc(tema);
    showTopic(m_topic);
}

void CompositionEditor::group() {
    regroupMarked(true);
}

void CompositionEditor::ungroup() {
    regroupMarked(false);
}

int CompositionEditor::topicSelected() const {
    int sum = 0;
    // One row per group, so each group is counted once.
    for (const DocGridRow& r : m_rows)
        sum += countValue(r.count);
    return sum;
}

int CompositionEditor::totalSelected() const {
    // The current topic comes from the grid, which may hold counts not yet copied back.
    int sum = topicSelected();
    for (int i = 0; i < m_composition.size(); ++i)
        if (i != m_topic)
            sum += selectedCount(m_composition[i]);
    return sum;
}

void CompositionEditor::refreshTopicCount() {
    if (hasTopic())
        m_composition[m_topic].SelCnt = topicSelected();
}

QString launchRefusal(const TestContext& ctx, int totalSelected) {
    // Checks run in order and the first failure is returned.
    if (ctx.TestCode <= 0)
        return QStringLiteral("Выберите ТИП ТЕСТИРОВАНИЯ");
    if (ctx.PersCode <= 0)
        return QStringLiteral("Выберите ТЕСТИРУЕМОГО");
    if (ctx.ProgCode <= 0)
        return QStringLiteral("Выберите ПРОГРАММУ");
    if (ctx.Composition.isEmpty())
        return QStringLiteral("Выберите ТЕМЫ");
    if (totalSelected <= 0)
        return QStringLiteral("Задайте количество вопросов по документам");
    return {};
}

// Saving needs no employee and no topic list, only a type, a programme and a positive count.
QString saveRefusal(const TestContext& ctx, int totalSelected) {
    if (ctx.TestCode <= 0)
        return QStringLiteral("Выберите ТИП ТЕСТИРОВАНИЯ");
    if (ctx.ProgCode <= 0)
        return QStringLiteral("Выберите ПРОГРАММУ");
    if (totalSelected <= 0)
        return QStringLiteral("Задайте количество вопросов по документам");
    return {};
}

} // namespace testdesk
