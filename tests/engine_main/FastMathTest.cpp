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

// Over every positive normal float (sampled): within 4.1 float steps of the result (near x = 1,
// where the result's own steps are tiny, it comes closest to that) and within 2e-6 absolutely.
TEST (FastMath, Log10IsWithinAFewFloatStepsOfTheExactValue)
{
    double worstSteps = 0.0, worstError = 0.0;
    for (double x = 1.0e-37; x < 3.0e38; x *= 1.0000547)
    {
        const auto f = (float) x;
        const double exact = std::log10 ((double) f);
        const double approx = FastMath::log10 (f);
        worstSteps = std::max (worstSteps, ulpsApart (approx, exact));
        worstError = std::max (worstError, std::abs (approx - exact));
    }
    EXPECT_LE (worstSteps, 4.1);
    EXPECT_LE (worstError, 2.0e-6);
    EXPECT_EQ (FastMath::log10 (1.0f), 0.0f);
    EXPECT_NEAR (FastMath::log10 (0.01f), -2.0f, 1.0e-6f);
}

// Over 10^-37.6 to 10^38.2: within 1.4 float steps. Below, it gives the smallest value it has.
TEST (FastMath, Exp10IsWithinOneAndAHalfFloatStepsOfTheExactValue)
{
    double worst = 0.0;
    for (double x = -37.6; x < 38.2; x += 0.0000937)
    {
        const auto f = (float) x;
        worst = std::max (worst, ulpsApart (FastMath::exp10 (f), std::pow (10.0, (double) f)));
    }
    EXPECT_LE (worst, 1.4);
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
