#pragma once
// Timing of the benchmarks: each figure beside its floor, both measured in the same run, reported
// as medians in milliseconds with their ratio.
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace benchtiming {

inline qint64 median(QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Microseconds of every repetition, of the work measured and of its floor.
struct Figure {
    QList<qint64> actual, floor;
};

inline void report(const char* what, const Figure& f) {
    const double a = double(median(f.actual)) / 1000.0, b = double(median(f.floor)) / 1000.0;
    std::printf("  %-36s %9.2f ms   floor %9.2f ms   ratio %5.2f\n", what, a, b, b > 0 ? a / b : 0.0);
}

inline qint64 timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1000;
}

// Times both sides of a figure, the floor first on every other repetition, so that neither side
// always finds the caches the other has just filled.
inline void measure(Figure& figure, int repetition, const std::function<void()>& actual,
                    const std::function<void()>& floor) {
    if (repetition % 2) {
        figure.floor << timed(floor);
        figure.actual << timed(actual);
    } else {
        figure.actual << timed(actual);
        figure.floor << timed(floor);
    }
}

} // namespace benchtiming
