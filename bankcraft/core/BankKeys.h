#pragma once
#include <QHashFunctions>
#include <QVariantMap>

namespace bankcraft {

// The two halves that identify a record of the bank's content: its code and its level. Every
// reference, lookup and deletion uses both.
struct TemaKey {
    int code = 0;
    int level = 0;
    friend bool operator==(const TemaKey&, const TemaKey&) = default;
    QVariantMap params() const { return {{QStringLiteral("TemaCode"), code}, {QStringLiteral("TemaLevel"), level}}; }
};

struct DocKey {
    int code = 0;
    int level = 0;
    friend bool operator==(const DocKey&, const DocKey&) = default;
    QVariantMap params() const { return {{QStringLiteral("DocCode"), code}, {QStringLiteral("DocLevel"), level}}; }
};

struct ProgKey {
    int code = 0;
    int level = 0;
    friend bool operator==(const ProgKey&, const ProgKey&) = default;
    QVariantMap params() const { return {{QStringLiteral("ProgCode"), code}, {QStringLiteral("ProgLevel"), level}}; }
};

struct QuestKey {
    int code = 0;
    int level = 0;
    friend bool operator==(const QuestKey&, const QuestKey&) = default;
    QVariantMap params() const {
        return {{QStringLiteral("SysQuestCode"), code}, {QStringLiteral("SysQuestLevel"), level}};
    }
    friend size_t qHash(const QuestKey& k, size_t seed = 0) { return qHashMulti(seed, k.code, k.level); }
};

} // namespace bankcraft
