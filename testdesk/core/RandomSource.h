#pragma once
#include <cstdint>
#include <random>

namespace testdesk {

// The one uniform pseudo-random generator of a test run. random(n) yields a whole number from 0 to
// n - 1, each equally likely. Tests replace it with a source that answers from a script.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual int random(int n) = 0;
    // Seeds anew: when a card is chosen and when a draw starts.
    virtual void reseed() {}
};

// The program's generator: a Mersenne Twister seeded from the clock and the system's entropy source.
class SystemRandom : public RandomSource {
  public:
    SystemRandom() { reseed(); }
    int random(int n) override;
    void reseed() override;

  private:
    std::mt19937_64 m_engine;
};

// The same generator from a fixed seed, for reproducible runs (benchmarks, demonstrations).
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    int random(int n) override;

  private:
    std::mt19937_64 m_engine;
};

} // namespace testdesk
