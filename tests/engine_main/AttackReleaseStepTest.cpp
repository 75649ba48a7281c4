#include "engine/AttackReleaseStep.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// Picking the attack or the release result by size gives exactly the plain form
// target + (current - target) c, c the attack coefficient while rising, whichever coefficient is
// the smaller one.
TEST (AttackReleaseStep, EqualsThePlainFollowerBitForBit)
{
    struct Case { const char* name; float attack; float release; };
    const Case cases[] = {
        { "ducker defaults at 48 kHz", 0.99897760f, 0.99976870f },
        { "attack slower than release", 0.99989600f, 0.99840300f },
        { "equal coefficients", 0.999f, 0.999f },
        { "fast limiter attack", 0.97933f, 0.99948f },
    };

    for (const auto& c : cases)
    {
        const AttackReleaseStep step (c.attack, c.release);
        juce::Random random (7);
        float plain = 0.0f;
        Float4 picked = float4 (0.0f);

        for (int i = 0; i < 20000; ++i)
        {
            // Runs of rising and falling targets, with repeats and exact hits of the current value.
            const float target = (i % 97 == 0) ? plain : 60.0f * random.nextFloat() * random.nextFloat();
            const float coefficient = target > plain ? c.attack : c.release;
            plain = target + (plain - target) * coefficient;
            picked = step.next (picked, float4 (target));
            ASSERT_EQ (picked[0], plain) << c.name << ", step " << i;
        }
    }
}
