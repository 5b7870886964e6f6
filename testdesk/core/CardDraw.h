#pragma once
#include "testdesk/core/TestContext.h"

#include <QString>
#include <optional>

namespace db {
class Transaction;
}

namespace testdesk {

class RandomSource;

// Why a card test may not start: no testing type, no employee, or a set without cards (named in the
// message). Empty when it may.
QString cardLaunchRefusal(const TestContext& ctx, const QString& setName, int cardCount);

// The card drawn for a test: its number and its name as the protocol records it (the set's name, ". ",
// the card's name).
struct DrawnCard {
    int QCardCode = 0;
    QString QCardName;
};

// Reads the cards of the set in the order the database returns them and takes the one at position
// random(number of cards), so each card is equally likely. None when the set has no card. Throws
// db::Error.
std::optional<DrawnCard> drawQCard(db::Transaction& bank, int setCode, const QString& setName,
                                   RandomSource& random);

} // namespace testdesk
