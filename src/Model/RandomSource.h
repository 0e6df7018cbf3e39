#pragma once

#include <QRandomGenerator>
#include <algorithm>

// Where the looks of new pieces are drawn from; tests script the draws.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // A double uniformly in [lo, hi], both ends possible.
    virtual double uniform(double lo, double hi) = 0;
    // An integer uniformly in [0, count), for count > 0.
    virtual int below(int count) = 0;
};

// The system's generator.
class SystemRandom final : public RandomSource {
public:
    double uniform(double lo, double hi) override
    {
        // 2^53 + 1 equally likely steps from lo to hi, so that both ends can come out.
        constexpr quint64 steps = quint64(1) << 53;
        const quint64 k = QRandomGenerator::system()->bounded(steps + 1);
        if (k == steps)
            return hi;
        return std::min(hi, lo + (hi - lo) * (double(k) / double(steps)));
    }

    int below(int count) override { return QRandomGenerator::system()->bounded(count); }
};
