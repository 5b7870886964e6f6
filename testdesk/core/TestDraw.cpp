#include "testdesk/core/TestDraw.h"

#include "PictureCache.h"
#include "Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace testdesk {

namespace {

// Questions and options are read for this many question codes per statement; a shorter last batch
// repeats its last code, so each statement is prepared once. The server prepares a short IN list
// much faster than pairs of conditions on code and level, so a batch names codes only and rows of
// other levels are dropped here.
constexpr int kBatch = 16;

qint64 keyId(int code, int level) {
    return (qint64(code) << 32) | quint32(level);
}
qint64 keyId(const QuestKey& k) {
    return keyId(k.code, k.level);
}

// The smallest whole number not below a / b, for b > 0 and any sign of a.
qint64 ceilDiv(qint64 a, qint64 b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

const QStringList& batchNames() {
    static const QStringList names = [] {
        QStringList n;
        for (int i = 0; i < kBatch; ++i)
            n << QStringLiteral("C%1").arg(i);
        return n;
    }();
    return names;
}

QString codeCondition(const QString& column) {
    return column + QStringLiteral(" IN (:") + batchNames().join(QStringLiteral(", :")) + QLatin1Char(')');
}

void bindBatch(db::Statement& st, const QVector<QuestKey>& keys, qsizetype from) {
    for (int i = 0; i < kBatch; ++i)
        st.bind(batchNames().at(i), keys.at(std::min(from + i, keys.size() - 1)).code);
}

} // namespace

QVector<int> groupShares(const QVector<int>& qcnt, int count, RandomSource& random) {
    const int n = int(qcnt.size());
    QVector<int> share(n, 0);
    qint64 total = 0;
    for (int q : qcnt)
        total += std::max(q, 0);
    // A count outside 0 ... total (a saved test over a bank that has changed since) takes what there is.
    const qint64 wanted = std::clamp<qint64>(count, 0, total);
    if (wanted == 0)
        return share;
    // The members' questions laid end to end, each stretched N times: points r, r + S, r + 2S ... with
    // r = Random(S) fall N times in all, into member k's stretch q_k × N / S times on average, and
    // never more often than its q_k questions.
    const qint64 start = random.random(int(total));
    const auto pointsBelow = [&](qint64 end) { return ceilDiv(end - start, total); };
    qint64 from = 0;
    for (int k = 0; k < n; ++k) {
        const qint64 to = from + wanted * std::max(qcnt[k], 0);
        share[k] = int(pointsBelow(to) - pointsBelow(from));
        from = to;
    }
    return share;
}

void applyGroupShares(TTema& tema, RandomSource& random) {
    const qsizetype count = tema.Docs.size();
    for (qsizetype first = 0; first < count;) {
        const int grp = tema.Docs[first].Grp;
        qsizetype end = first + 1;
        while (end < count && grp != 0 && tema.Docs[end].Grp == grp)
            ++end;
        if (grp != 0) {
            QVector<int> qcnt;
            for (qsizetype i = first; i < end; ++i)
                qcnt.append(tema.Docs[i].QCnt);
            const QVector<int> share = groupShares(qcnt, tema.Docs[first].SelCnt, random);
            for (qsizetype i = first; i < end; ++i)
                tema.Docs[i].SelCnt = share[i - first];
        }
        first = end;
    }
}

QVector<int> drawPositions(int take, int available, RandomSource& random) {
    available = std::max(available, 0);
    take = std::clamp(take, 0, available);
    QVector<int> all(available);
    std::iota(all.begin(), all.end(), 0);
    if (take == available)
        return all;
    if (take == 0)
        return {};
    // The document is cut into n stretches at the points (s + b × Q) / n, read round the end back to
    // the start, with s = Random(Q), and one position is drawn at random in each stretch. Moving s
    // by n moves every stretch by one position, so every position has the same chance n / Q; the
    // stretches are Q / n long give or take one, so the drawn positions are spread over the whole
    // document.
    const int n = std::min(take, available - take);
    const qint64 start = random.random(available);
    QVector<int> drawn;
    drawn.reserve(n);
    for (qint64 b = 0; b < n; ++b) {
        const qint64 from = (start + b * available) / n;
        const qint64 to = (start + (b + 1) * available) / n;
        drawn.append(int((from + random.random(int(to - from))) % available));
    }
    std::sort(drawn.begin(), drawn.end());
    if (take <= available - take)
        return drawn;
    QVector<int> rest;
    std::set_difference(all.cbegin(), all.cend(), drawn.cbegin(), drawn.cend(), std::back_inserter(rest));
    return rest;
}

QVector<int> shuffleOrder(int count, RandomSource& random) {
    QVector<bool> used(std::max(count, 0), false);
    QVector<int> order;
    order.reserve(used.size());
    while (order.size() < used.size()) {
        const int k = random.random(count);
        if (!used[k]) {
            used[k] = true;
            order.append(k);
        }
    }
    return order;
}

QVector<int> shuffleSlots(int count, RandomSource& random) {
    QVector<bool> taken(std::max(count, 0), false);
    QVector<int> slotOf;
    slotOf.reserve(taken.size());
    for (qsizetype option = 0; option < taken.size(); ++option) {
        int s = 0;
        do
            s = random.random(count);
        while (taken[s]);
        taken[s] = true;
        slotOf.append(s);
    }
    return slotOf;
}

struct TestDraw::Loaded {
    QSet<qint64> wanted;
    QHash<qint64, TQuestEl> quests;
    QHash<qint64, QString> pictFiles;
    QHash<qint64, QList<TAnsEl>> options; // in AnsCode order
};

TestDraw::TestDraw(db::Transaction& bank, RandomSource& random, const QString& pictureCacheDir)
    : m_bank(bank), m_random(random), m_cacheDir(pictureCacheDir) {}

TestDraw::~TestDraw() = default;

QString TestDraw::emptyCardMessage(const QString& cardName) {
    return QStringLiteral("В Билете \"%1\" нет ни одного вопроса.\r\nОбратитесь к методисту").arg(cardName);
}

QuestList TestDraw::drawComposed(const TestContext& ctx) {
    m_random.reseed();
    return load(selectComposed(ctx.Composition, ctx.ProgCode, ctx.ProgLevel));
}

QuestList TestDraw::drawCard(const TestContext& ctx) {
    m_random.reseed();
    return load(selectCard(ctx.QCardSetCode, ctx.QCardCode));
}

QVector<QuestKey> TestDraw::selectComposed(TemaList composition, int progCode, int progLevel) {
    if (!m_docQuery)
        m_docQuery = std::make_unique<db::Statement>(
            m_bank,
            QStringLiteral(
                "Select SysQuestCode, SysQuestLevel from Quest q where q.DocCode= :DocCode AND "
                "q.DocLevel= :DocLevel AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel AND EXISTS "
                "(Select * from QuestProg qp where qp.ProgCode= :ProgCode AND qp.ProgLevel= :ProgLevel "
                "AND qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel)"));
    db::Statement& st = *m_docQuery;
    QVector<QuestKey> keys;
    for (TTema& tema : composition) {
        applyGroupShares(tema, m_random);
        for (const TDoc& doc : std::as_const(tema.Docs)) {
            if (doc.SelCnt <= 0)
                continue;
            st.bindAll({{QStringLiteral("DocCode"), doc.DocCode},
                        {QStringLiteral("DocLevel"), doc.DocLevel},
                        {QStringLiteral("TemaCode"), tema.TemaCode},
                        {QStringLiteral("TemaLevel"), tema.TemaLevel},
                        {QStringLiteral("ProgCode"), progCode},
                        {QStringLiteral("ProgLevel"), progLevel}});
            st.execute();
            // Positions refer to the order in which the database returns the document's questions.
            QVector<QuestKey> inOrder;
            while (st.next())
                inOrder.append({st.row().integer(QStringLiteral("SysQuestCode")),
                                st.row().integer(QStringLiteral("SysQuestLevel"))});
            for (int p : drawPositions(doc.SelCnt, int(inOrder.size()), m_random))
                keys.append(inOrder.at(p));
        }
    }
    return keys;
}

QVector<QuestKey> TestDraw::selectCard(int setCode, int cardCode) {
    const db::Rows rows = db::query(
        m_bank,
        QStringLiteral("Select * from QCardList where QCardSetCode= :QCardSetCode AND QCardCode= :QCardCode"),
        {{QStringLiteral("QCardSetCode"), setCode}, {QStringLiteral("QCardCode"), cardCode}});
    QVector<QuestKey> keys;
    for (const db::Row& r : rows)
        keys.append({r.integer(QStringLiteral("SysQuestCode")), r.integer(QStringLiteral("SysQuestLevel"))});
    return keys;
}

void TestDraw::readQuestions(const QVector<QuestKey>& keys, Loaded& loaded) {
    if (!m_questBatch)
        m_questBatch = std::make_unique<db::Statement>(
            m_bank,
            QStringLiteral("Select q.TemaCode, q.TemaLevel, q.SysQuestCode, q.SysQuestLevel, q.QuestText, "
                           "q.HelpFile, q.PictFile, q.PictComment, d.DocName from Quest q, Doc d where ") +
                codeCondition(QStringLiteral("q.SysQuestCode")) +
                QStringLiteral(" AND q.DocCode=d.DocCode AND q.DocLevel= d.DocLevel"));
    db::Statement& st = *m_questBatch;
    for (qsizetype from = 0; from < keys.size(); from += kBatch) {
        bindBatch(st, keys, from);
        st.execute();
        while (st.next()) {
            const db::Row& r = st.row();
            const qint64 id =
                keyId(r.integer(QStringLiteral("SysQuestCode")), r.integer(QStringLiteral("SysQuestLevel")));
            if (!loaded.wanted.contains(id))
                continue;
            TQuestEl q;
            q.TemaCode = r.integer(QStringLiteral("TemaCode"));
            q.TemaLevel = r.integer(QStringLiteral("TemaLevel"));
            q.SysQuestCode = r.integer(QStringLiteral("SysQuestCode"));
            q.SysQuestLevel = r.integer(QStringLiteral("SysQuestLevel"));
            q.QuestText = r.text(QStringLiteral("QuestText"));
            q.HelpFile = r.text(QStringLiteral("HelpFile"));
            q.PictComment = r.text(QStringLiteral("PictComment"));
            q.DocName = r.text(QStringLiteral("DocName"));
            loaded.pictFiles.insert(id, r.text(QStringLiteral("PictFile")));
            loaded.quests.insert(id, q);
        }
    }
}

void TestDraw::readOptions(const QVector<QuestKey>& keys, Loaded& loaded) {
    if (!m_optionBatch)
        m_optionBatch = std::make_unique<db::Statement>(
            m_bank,
            QStringLiteral("select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct from Answer "
                           "where ") +
                codeCondition(QStringLiteral("SysQuestCode")));
    db::Statement& st = *m_optionBatch;
    for (qsizetype from = 0; from < keys.size(); from += kBatch) {
        bindBatch(st, keys, from);
        st.execute();
        while (st.next()) {
            const db::Row& r = st.row();
            const qint64 id =
                keyId(r.integer(QStringLiteral("SysQuestCode")), r.integer(QStringLiteral("SysQuestLevel")));
            if (!loaded.wanted.contains(id))
                continue;
            QList<TAnsEl>& options = loaded.options[id];
            const int ansCode = r.integer(QStringLiteral("AnsCode"));
            // Two levels of one code asked in different batches bring that code's options twice.
            if (std::any_of(options.cbegin(), options.cend(),
                            [&](const TAnsEl& a) { return a.AnsCode == ansCode; }))
                continue;
            TAnsEl a;
            a.AnsCode = ansCode;
            a.AnsText = r.text(QStringLiteral("AnsText"));
            a.Correct = r.integer(QStringLiteral("Correct"));
            options.append(a);
        }
    }
    // Options are read in AnsCode order. An ORDER BY on the key would make the server walk the whole
    // index of ANSWER for every batch, so the order is made here.
    for (QList<TAnsEl>& options : loaded.options)
        std::sort(options.begin(), options.end(),
                  [](const TAnsEl& a, const TAnsEl& b) { return a.AnsCode < b.AnsCode; });
}

QString TestDraw::cachePicture(const QuestKey& key, const QString& pictFile) {
    const QString file = PictureCache::filePath(m_cacheDir, key.code, pictFile);
    // Write-once: a picture already in the cache is neither read from the bank nor written again.
    if (QFileInfo::exists(file))
        return file;
    if (!m_pictBody)
        m_pictBody = std::make_unique<db::Statement>(
            m_bank, QStringLiteral("select PictBody from Quest where SysQuestCode = :SysQuestCode AND "
                                   "SysQuestLevel= :SysQuestLevel"));
    m_pictBody->bind(QStringLiteral("SysQuestCode"), key.code);
    m_pictBody->bind(QStringLiteral("SysQuestLevel"), key.level);
    m_pictBody->execute();
    const QByteArray body =
        m_pictBody->next() ? m_pictBody->row().value(QStringLiteral("PictBody")).toByteArray() : QByteArray();
    m_pictBody->closeCursor();
    const PictureCache::Stored stored = PictureCache::store(m_cacheDir, key.code, pictFile, body);
    if (!stored.ok())
        m_pictureErrors << stored.error;
    return stored.file;
}

QuestList TestDraw::load(const QVector<QuestKey>& keys) {
    m_pictureErrors.clear();
    QDir().mkpath(m_cacheDir);
    const QVector<int> order = shuffleOrder(int(keys.size()), m_random);
    QVector<QuestKey> asked;
    asked.reserve(keys.size());
    for (int k : order)
        asked.append(keys.at(k));

    Loaded loaded;
    for (const QuestKey& key : std::as_const(asked))
        loaded.wanted.insert(keyId(key));
    if (!asked.isEmpty()) {
        readQuestions(asked, loaded);
        readOptions(asked, loaded);
    }
    QuestList list;
    list.reserve(asked.size());
    for (const QuestKey& key : std::as_const(asked)) {
        const qint64 id = keyId(key);
        const auto found = loaded.quests.constFind(id);
        if (found == loaded.quests.cend())
            continue;
        TQuestEl q = found.value();
        const QString pictFile = loaded.pictFiles.value(id);
        if (!pictFile.isEmpty())
            q.PictTmpFile = cachePicture(key, pictFile);
        const QList<TAnsEl> options = loaded.options.value(id);
        const QVector<int> slotOf = shuffleSlots(int(options.size()), m_random);
        q.Answers.resize(options.size());
        for (qsizetype j = 0; j < options.size(); ++j) {
            TAnsEl a = options.at(j);
            a.Num = slotOf[j] + 1;
            a.Selected = false;
            q.Answers[slotOf[j]] = a;
        }
        list.append(q);
    }
    return list;
}

} // namespace testdesk
