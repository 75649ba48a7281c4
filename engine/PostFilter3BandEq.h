#pragma once

#include "engine/LinearGlide.h"
#include "engine/PostFilterProcBase.h"

/** One channel of one equaliser band: a trapezoidal state-variable section whose input, band
    and low outputs are mixed (m0, m1, m2) into the chosen response.

    g is the tangent series of pi * frequency / sampleRate (scaled by sqrt A for the shelves),
    A = 10^gain with gain in dB / 40 and k = 1 / q (1 / (q A) for the bell). Coefficients are
    recomputed once per call (a piece of at most LinearGlide::stepSamples samples), and only
    while a glide moves or after a rate change.
*/
struct EqSection
{
    enum Mode : int
    {
        lowPass, bandPass, highPass, notch, peak, allPass, bell, lowShelf, highShelf
    };

    explicit EqSection (Mode responseMode) noexcept;

    void setSampleRate (float newRate) noexcept;
    void clear() noexcept;
    void process (float* samples, int numSamples) noexcept;

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float frequency = 4000.0f;
    float q = 0.707f;
    float gain = 0.0f;
    bool coefficientsDirty = true;
    Mode mode;
    float denormalBias = 1.0e-25f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float ic1eq = 0.0f, ic2eq = 0.0f;
    LinearGlide frequencyRamp;
    LinearGlide gainRamp;

private:
    bool advanceRamps (int numSamples) noexcept;
    void updateCoefficients() noexcept;
};

/** Three-band equaliser: a low shelf (30 to 400 Hz), a mid bell (200 to 5000 Hz) and a high
    shelf (2500 to 12000 Hz), each +-24 dB, one EqSection per band and channel.

    Settings: 0 low gain, 1 low frequency, 2 mid gain, 3 mid frequency, 4 high gain,
    5 high frequency, all 0 to 1.
*/
class PostFilter3BandEq final : public PostFilterProcBase
{
public:
    PostFilter3BandEq() = default;

    void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                  bool sourceOneOn, bool sourceTwoOn, int numSamples) override;
    void setSampleRate (float newRate) override;
    void clear() override;
    void setParameter (int index, float value) override;

private:
    static void setBandGain (EqSection& leftSection, EqSection& rightSection, float value) noexcept;
    static void setBandFrequency (EqSection& leftSection, EqSection& rightSection, float hz) noexcept;

    EqSection highLeft { EqSection::highShelf }, highRight { EqSection::highShelf };
    EqSection midLeft { EqSection::bell }, midRight { EqSection::bell };
    EqSection lowLeft { EqSection::lowShelf }, lowRight { EqSection::lowShelf };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostFilter3BandEq)
};
