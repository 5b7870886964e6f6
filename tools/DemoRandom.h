#pragma once
#include <QList>

#include <cstdint>
#include <utility>

namespace demo {

// A fixed-seed generator whose sequence and distributions are its own, so the demo data come out
// the same on every run and with every standard library (the std:: distributions differ between them).
class DemoRandom {
  public:
    explicit DemoRandom(std::uint64_t seed) : m_state(seed ^ 0x9E3779B97F4A7C15ull) {}

    // SplitMix64: a full-period 64-bit sequence with well-mixed output.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n), without the bias of a plain modulo (rejects the incomplete top range).
    int below(int n) {
        if (n <= 1)
            return 0;
        const std::uint64_t range = std::uint64_t(n);
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
        std::uint64_t x;
        do {
            x = next();
        } while (x >= limit);
        return int(x % range);
    }

    // Uniform in [lo, hi], both included.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + below(hi - lo + 1); }

    bool chance(int percent) { return below(100) < percent; }

    template <typename T> void shuffle(QList<T>& list) {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            std::swap(list[i], list[below(int(i) + 1)]);
    }

    // `count` distinct positions out of [0, n), in the order drawn.
    QList<int> sample(int n, int count) {
        QList<int> all;
        for (int i = 0; i < n; ++i)
            all << i;
        shuffle(all);
        return all.mid(0, qMin(count, n));
    }

  private:
    std::uint64_t m_state;
};

} // namespace demo
