#pragma once

#include "engine/LinearGlide.h"
#include "engine/PostFilterProcBase.h"

/** Tilt equaliser: a one-pole low-pass per channel splits the halved input at a crossover, and
    the low and high parts are weighted in opposite directions before being added back.

    Low-pass pole (K - w) / (K + w) with w = 2 pi crossover and K = 3 sampleRate, unity gain at
    0 Hz. Tilt t runs from -6 to +6; the boosted side gets the weight 2^(|t| / 6) and the other
    side 2^(-s |t| / 6), s being the cut factor.

    Settings: 0 tilt (0.5 flat), 1 crossover (100 to 12000 Hz), both 0 to 1.
*/
class PostFilterTilt final : public PostFilterProcBase
{
public:
    PostFilterTilt();

    void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                  bool sourceOneOn, bool sourceTwoOn, int numSamples) override;
    void setSampleRate (float newRate) override;
    void setParameter (int index, float value) override;

private:
    void updateCrossover (float hz) noexcept;
    void updateGains (float position) noexcept;
    void processPiece (float* left, float* right, int numSamples) noexcept;
    void processChannel (float* samples, int numSamples, float& state) const noexcept;

    static constexpr float gainScale = 8.6561699f; // 6 / ln 2: e^(x / gainScale) = 2^(x / 6)
    static constexpr float stateBias = 1.0e-25f;

    float bilinearConstant = 3.0f * 44100.0f;

    // The cut side mirrors the boosted one (a tilt of +6 weights the highs by 2 and the lows by
    // 1/2), so the two ends move by equal and opposite amounts, as the tilt control reads.
    static constexpr float cutFactor = 1.0f;

    float lowGain = 1.0f;
    float highGain = 1.0f;
    float inputCoefficient = 0.0f;
    float feedbackCoefficient = 0.0f;
    float lowState[2] = { 0.0f, 0.0f };
    LinearGlide crossoverRamp;
    LinearGlide tiltRamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostFilterTilt)
};
