/*
 * Card-test helpers. One gives the first reason a card test may not start. The other draws one
 * random card of a set from the bank.
 */
#include "testdesk/core/CardDraw.h"

#include "Statement.h"
#include "testdesk/core/RandomSource.h"

namespace testdesk {

// Checks run in a fixed order and the first failure wins. For example, with neither type nor
// employee chosen, the message asks for the testing type.
QString cardLaunchRefusal(const TestContext& ctx, const QString& setName, int cardCount) {
    if (ctx.TestCode <= 0)
        return QStringLiteral("Выберите ТИП ТЕСТИРОВАНИЯ");
    if (ctx.PersCode <= 0)
        return QStringLiteral("Выберите ТЕСТИРУЕМОГО");
    if (cardCount <= 0)
        return QStringLiteral("В комплекте \"%1\" нет ни одного билета").arg(setName);
    return {};
}

std::optional<DrawnCard> drawQCard(db::Transaction& bank, int setCode, const QString& setName,
                                   RandomSource& random) {
    const db::Rows cards =
        db::query(bank, QStringLiteral("Select QCardCode,  QCardName from QCard where QCardSetCode= :QCardSetCode"),
                  {{QStringLiteral("QCardSetCode"), setCode}});
    // A set without cards yields no card and consumes no random number.
    if (cards.isEmpty())
        return std::nullopt;
    // The source is reseeded before each draw.
    random.reseed();
    // For 5 cards the index comes from random(5).
    const db::Row& card = cards.at(random.random(int(cards.size())));
    // The protocol name joins the set name, ". " and the card name, for example "Set A. Card 3".
    return DrawnCard{card.integer(QStringLiteral("QCardCode")),
                     setName + QStringLiteral(". ") + card.text(QStringLiteral("QCardName"))};
}

} // namespace testdesk
