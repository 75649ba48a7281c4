#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace
{
    // Distance in float steps at the exact value.
    double ulpsApart (double approx, double exact)
    {
        const double step = std::nextafter ((float) std::abs (exact), std::numeric_limits<float>::infinity()) - (float) std::abs (exact);
        return std::abs (approx - exact) / step;
    }
}

TEST (FastMath, Log10IsWithinAFewStepsOfTheExactValue)
{
    // Near log10 x = 0 the result's own steps are tiny: there an absolute bound applies.
    struct Case { const char* name; double from; double to; };
    const Case cases[] = { { "around one", 0.5, 2.0 }, { "audio levels", 1.0e-6, 10.0 }, { "whole float range", 1.0e-37, 1.0e38 } };
    for (const auto& c : cases)
    {
        for (double x = c.from; x < c.to; x *= 1.000173)
        {
            const auto f = (float) x;
            const double exact = std::log10 ((double) f);
            const double error = std::abs ((double) FastMath::log10 (f) - exact);
            ASSERT_TRUE (error < 1.0e-7 || ulpsApart (FastMath::log10 (f), exact) <= 2.0) << c.name << ": " << f;
        }
    }
    EXPECT_EQ (FastMath::log10 (1.0f), 0.0f);
    EXPECT_NEAR (FastMath::log10 (0.01f), -2.0f, 1.0e-6f);
}

TEST (FastMath, Exp10IsWithinAFewStepsOfTheExactValue)
{
    double worst = 0.0;
    for (double x = -37.0; x < 38.0; x += 0.000937)
    {
        const auto f = (float) x;
        worst = std::max (worst, ulpsApart (FastMath::exp10 (f), std::pow (10.0, (double) f)));
    }
    EXPECT_LE (worst, 2.0);
    EXPECT_EQ (FastMath::exp10 (0.0f), 1.0f);
    for (float low : { -1000.0f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        EXPECT_GT (FastMath::exp10 (low), 0.0f) << low;
        EXPECT_LT (FastMath::exp10 (low), std::ldexp (1.0f, -124)) << low;
    }
    EXPECT_TRUE (std::isfinite (FastMath::exp10 (1000.0f)));
}

TEST (FastMath, FourAtOnceGiveTheSameAsOneByOne)
{
    const float values[] = { 1.0e-6f, 0.0123f, 0.5f, 0.99999994f, 1.0f, 3.7f, 1234.5f, 3.0e30f };
    for (size_t i = 0; i + 4 <= std::size (values); i += 4)
    {
        const Float4 v = loadFloat4 (values + i);
        const Float4 logs = FastMath::log10 (v);
        const Float4 powers = FastMath::exp10 (v * -0.001f);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (logs[k], FastMath::log10 (values[i + (size_t) k])) << values[i + (size_t) k];
            EXPECT_EQ (powers[k], FastMath::exp10 (values[i + (size_t) k] * -0.001f)) << values[i + (size_t) k];
        }
    }
}
