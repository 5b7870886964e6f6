/*
 * Implements the run's random sources over a 64-bit Mersenne Twister, with both drawing through
 * one bounded uniform helper.
 */
#include "testdesk/core/RandomSource.h"

#include <chrono>
#include <stdexcept>

namespace testdesk {

namespace {
// Throws std::invalid_argument when n is 0 or negative. n = 6 yields 0 to 5 inclusive, and n = 1
// always yields 0.
int uniform(std::mt19937_64& engine, int n) {
    if (n <= 0)
        throw std::invalid_argument("random(n) needs n > 0");
    return std::uniform_int_distribution<int>(0, n - 1)(engine);
}
} // namespace

int SystemRandom::random(int n) {
    return uniform(m_engine, n);
}

void SystemRandom::reseed() {
    std::random_device device;
    const auto clock = std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Both 32-bit halves of the clock count plus two entropy words feed the seed sequence.
    std::seed_seq seq{std::uint32_t(clock), std::uint32_t(clock >> 32), device(), device()};
    m_engine.seed(seq);
}

int SeededRandom::random(int n) {
    return uniform(m_engine, n);
}

} // namespace testdesk
