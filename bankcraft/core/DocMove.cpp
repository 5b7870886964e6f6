/*
 * Moves a document's questions from one topic to another within the data module's detail
 * transaction, renumbering them only when the target topic already holds the document.
 * moveDocument checks TemaDoc for the target link. If the link exists, moveRenumbering updates the
 * questions one by one. If not, the link is inserted and every question moves in a single update.
 * Both paths then delete the source link and commit. Place, TakenNumbers and numbered track which
 * numbers are already used at each section, chapter and paragraph of the target.
 */
#include "bankcraft/core/DocMove.h"

#include "DbError.h"
#include "RowSet.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/Tdm.h"

#include <QHash>
#include <QSet>

namespace bankcraft {

namespace {

// Section, chapter and paragraph: where a number has to be unique.
struct Place {
    int razd = 0;
    int glava = 0;
    int para = 0;
    // Defaulted equality together with the qHash overload below lets Place serve as a QHash key.
    friend bool operator==(const Place&, const Place&) = default;
};
size_t qHash(const Place& p, size_t seed = 0) {
    return qHashMulti(seed, p.razd, p.glava, p.para);
}

// The numbers taken at each place of the target, and the largest.
struct TakenNumbers {
    QHash<Place, QSet<int>> numbers;
    QHash<Place, int> largest;

    // Marks the number used and raises the place's largest. largest[place] starts at 0 when first
    // seen, so a place holding only negative numbers keeps 0 as its largest.
    void take(const Place& place, int number) {
        numbers[place].insert(number);
        int& top = largest[place];
        top = std::max(top, number);
    }
};

// A place and number the uniqueness rule applies to: all four known.
bool numbered(const db::Row& r) {
    // A null in any of the four fields exempts the row: it neither occupies a number nor is
    // renumbered.
    for (const char* f : {"RAZDCODE", "GLAVACODE", "PARACODE", "QUESTCODE"})
        if (r.value(QLatin1String(f)).isNull())
            return false;
    return true;
}

Place placeOf(const db::Row& r) {
    return {r.integer(QStringLiteral("RAZDCODE")), r.integer(QStringLiteral("GLAVACODE")),
            r.integer(QStringLiteral("PARACODE"))};
}

QuestKey questOf(const db::Row& r) {
    return {r.integer(QStringLiteral("SYSQUESTCODE")), r.integer(QStringLiteral("SYSQUESTLEVEL"))};
}

// One map carries both topics under From and To names next to the document's own keys, so every
// statement of the move binds from it.
QVariantMap moveParams(const TemaKey& from, const DocKey& doc, const TemaKey& to) {
    QVariantMap p = doc.params();
    p.insert(QStringLiteral("FromCode"), from.code);
    p.insert(QStringLiteral("FromLevel"), from.level);
    p.insert(QStringLiteral("ToCode"), to.code);
    p.insert(QStringLiteral("ToLevel"), to.level);
    return p;
}

DocMoveResult moveRenumbering(db::Transaction& tr, const QVariantMap& params) {
    // The moving questions come sorted by section, chapter, paragraph and number, which is the
    // order in which they claim numbers.
    const db::Rows moving = db::query(
        tr,
        QStringLiteral(
            "Select SysQuestCode, SysQuestLevel, RazdCode, GlavaCode, ParaCode, QuestCode from Quest "
            "where TemaCode= :FromCode AND TemaLevel= :FromLevel AND DocCode= :DocCode AND DocLevel= "
            ":DocLevel ORDER BY RazdCode, GlavaCode, ParaCode, QuestCode"),
        params);
    // The target query below matches topic and document by code only, without levels. When source
    // and target share a topic code, the moving questions themselves come back; their keys keep
    // them from counting as taken.
    QSet<QuestKey> movingKeys;
    for (const db::Row& r : moving)
        movingKeys.insert(questOf(r));
    TakenNumbers taken;
    for (const db::Row& r :
         db::query(tr,
                   QStringLiteral("Select SysQuestCode, SysQuestLevel, RazdCode, GlavaCode, "
                                  "ParaCode, QuestCode from Quest where TemaCode= :ToCode AND "
                                  "DocCode= :DocCode"),
                   params))
        if (numbered(r) && !movingKeys.contains(questOf(r)))
            taken.take(placeOf(r), r.integer(QStringLiteral("QUESTCODE")));

    // A single statement serves every row: ToCode and ToLevel are bound once from params, and each
    // row then binds its own key and number.
    db::Statement update(tr,
                         QStringLiteral("Update QUEST set TemaCode= :ToCode, TemaLevel= :ToLevel, QuestCode= "
                                        ":QuestCode where SysQuestCode= :SysQuestCode AND SysQuestLevel= "
                                        ":SysQuestLevel"));
    update.bindAll(params);
    DocMoveResult result;
    for (const db::Row& r : moving) {
        // An exempt row is written back with its number exactly as read, null included.
        QVariant number = r.value(QStringLiteral("QUESTCODE"));
        if (numbered(r)) {
            const Place place = placeOf(r);
            // Example: the place holds 4 and 7 in the target. A moving 4 gets 8 and a moving 5
            // keeps 5; both are then taken, so a later moving 8 gets 9.
            if (taken.numbers.value(place).contains(number.toInt())) {
                number = taken.largest.value(place) + 1;
                ++result.renumbered;
            }
            taken.take(place, number.toInt());
        }
        const QuestKey key = questOf(r);
        update.bindAll(key.params());
        update.bind(QStringLiteral("QuestCode"), number);
        update.execute();
        ++result.moved;
    }
    return result;
}

} // namespace

DocMoveResult moveDocument(Tdm& dm, const TemaKey& from, const DocKey& doc, const TemaKey& to) {
    // Returns an all-zero result without touching the transaction.
    if (from == to)
        return {};
    db::Transaction& tr = dm.IBTransaction2();
    const QVariantMap params = moveParams(from, doc, to);
    try {
        DocMoveResult result;
        // The link test uses the target topic's code and level together with the document's code
        // and level.
        QVariantMap target = to.params();
        target.insert(doc.params());
        if (db::scalar(tr,
                       QStringLiteral("Select COUNT(*) from TemaDoc where TemaCode= :TemaCode AND TemaLevel= "
                                      ":TemaLevel AND DocCode= :DocCode AND DocLevel= :DocLevel"),
                       target)
                .toInt() > 0) {
            result = moveRenumbering(tr, params);
        } else {
            // Without the link, the document is first linked to the target through the data
            // module's TemaDoc insert. All its questions then move in one update that keeps their
            // numbers, and moved is whatever exec returns.
            db::exec(tr, dm.dstTemaDoc().sql().insert,
                     {{QStringLiteral("TEMACODE"), to.code},
                      {QStringLiteral("TEMALEVEL"), to.level},
                      {QStringLiteral("DOCCODE"), doc.code},
                      {QStringLiteral("DOCLEVEL"), doc.level}});
            result.moved =
                db::exec(tr,
                         QStringLiteral("Update QUEST set TemaCode= :ToCode, TemaLevel= :ToLevel where "
                                        "TemaCode= :FromCode AND TemaLevel= :FromLevel AND DocCode= "
                                        ":DocCode AND DocLevel= :DocLevel"),
                         params);
        }
        // The source link is deleted in both paths, after the questions have left it.
        db::exec(tr,
                 QStringLiteral("Delete from TemaDoc where TemaCode= :FromCode AND TemaLevel= :FromLevel AND "
                                "DocCode= :DocCode AND DocLevel= :DocLevel"),
                 params);
        tr.commit();
        return result;
    } catch (const db::Error&) {
        tr.rollbackQuietly();
        throw;
    }
}

} // namespace bankcraft
