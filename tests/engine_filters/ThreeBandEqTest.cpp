/*
 * Checks the three-band EQ against Expected::threeBandGain and against dB targets at its gain
 * extremes, that gains centred at 0.5 leave it flat whatever the frequencies, that clear() leaves
 * no output behind, and that a lone EqSection of each response type matches sectionResponse.
 * sectionGainAt wraps one section in a minimal PostFilterProcBase so UnitDriver can measure it the
 * same way as a whole unit.
 */
#include "FilterResponse.h"
#include "common/TestSignals.h"

#include "engine/PostFilter3BandEq.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

    using Expected::EqSettings;
    using Expected::sectionResponse;

    // Writes settings 0..5 in the EqSettings order: low gain and frequency, mid gain and
    // frequency, high gain and frequency.
    void apply (PostFilter3BandEq& eq, const EqSettings& s)
    {
        for (int index = 0; index < 6; ++index)
            eq.setParameter (index, s[(size_t) index]);
    }

    // A gain of 2 gives about 6.02 dB; a gain of 0 gives minus infinity.
    double decibels (double gain) { return 20.0 * std::log10 (gain); }

    // A section driven on its own through a stereo block (left channel only).
    double sectionGainAt (EqSection& section, double hz, double rate)
    {
        // The section filters the left channel and the result is copied to the right, so the
        // driver's two channels agree; setSampleRate and setParameter do nothing here, so the
        // caller must set the section's rate itself beforehand.
        struct SectionUnit final : PostFilterProcBase
        {
            explicit SectionUnit (EqSection& s) : section (s) {}
            void process (float* left, float* right, juce::AudioBuffer<float>&, bool, bool, int n) override
            {
                section.process (left, n);
                juce::FloatVectorOperations::copy (right, left, n);
            }
            void setSampleRate (float) override {}
            void setParameter (int, float) override {}
            EqSection& section;
        };

        SectionUnit unit (section);
        // A temporary driver with the default block size; the wrapper lives only for this call.
        return UnitDriver (unit).gainAt (hz, rate);
    }
}

// All three gains at 0.5 with frequency settings at 0, 0.5 and 1 must stay within 0.01 dB of flat
// at every probe.
TEST (ThreeBandEq, FlatWhenEveryGainIsCentred)
{
    const EqSettings settings[] = { { 0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f },
                                    { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
                                    { 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f } };

    for (const double rate : rates)
        for (const auto& s : settings)
        {
            PostFilter3BandEq eq;
            apply (eq, s);
            eq.setSampleRate ((float) rate);
            UnitDriver driver (eq);

            for (const double hz : { 20.0, 300.0, 1000.0, 5000.0, 15000.0 })
                EXPECT_NEAR (decibels (driver.gainAt (hz, rate)), 0.0, 0.01)
                    << rate << " Hz rate, frequencies " << s[1] << "/" << s[3] << "/" << s[5] << ", at " << hz << " Hz";
        }
}

TEST (ThreeBandEq, ResponseFollowsGainAndFrequencySettings)
{
    struct Case { const char* name; EqSettings settings; };
    const Case cases[] = {
        { "mid bell +24 dB at 1000 Hz", { 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f } },
        { "mid bell -12 dB at 200 Hz", { 0.5f, 0.5f, 0.25f, 0.0f, 0.5f, 0.5f } },
        { "mid bell +6 dB at 5000 Hz", { 0.5f, 0.5f, 0.625f, 1.0f, 0.5f, 0.5f } },
        { "low shelf -24 dB at 400 Hz", { 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { "low shelf +12 dB at 30 Hz", { 0.75f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { "high shelf +24 dB at 2500 Hz", { 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f } },
        { "high shelf -18 dB at 12000 Hz", { 0.5f, 0.5f, 0.5f, 0.5f, 0.125f, 1.0f } },
        { "all three bands", { 0.3f, 0.4f, 0.8f, 0.6f, 0.2f, 0.7f } },
    };

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            PostFilter3BandEq eq;
            apply (eq, c.settings);
            eq.setSampleRate ((float) rate);
            UnitDriver driver (eq);

            for (const double hz : { 25.0, 60.0, 150.0, 400.0, 1000.0, 2500.0, 6000.0, 12000.0, 18000.0 })
            {
                const double expected = Expected::threeBandGain (c.settings, hz, rate);
                const double measured = driver.gainAt (hz, rate);
                EXPECT_TRUE (Expected::close (measured, expected))
                    << c.name << ", " << rate << " Hz rate, at " << hz << " Hz: " << measured << " against " << expected;
            }
        }
}

// Measured at 96000 Hz so the 30000 Hz probe lies below Nyquist; tolerances are loosest away from
// the centre or corner, where the response is still approaching its target.
TEST (ThreeBandEq, BellAndShelvesReachTheirGains)
{
    struct Case { const char* name; EqSettings settings; double hz; double expectedDb; double toleranceDb; };
    const Case cases[] = {
        { "bell centre +24 dB", { 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f }, 1000.0, 24.0, 0.01 },
        { "bell far below", { 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f }, 20.0, 0.0, 0.3 },
        { "bell far above", { 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f }, 20000.0, 0.0, 0.3 },
        { "bell centre -24 dB", { 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f }, 1000.0, -24.0, 0.01 },
        { "low shelf -24 dB well below 400 Hz", { 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 15.0, -24.0, 0.3 },
        { "low shelf -24 dB leaves the highs", { 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 15000.0, 0.0, 0.3 },
        { "high shelf +24 dB well above 2500 Hz", { 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f }, 30000.0, 24.0, 0.5 },
        { "high shelf +24 dB leaves the lows", { 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f }, 50.0, 0.0, 0.3 },
    };

    const double rate = 96000.0;

    for (const auto& c : cases)
    {
        PostFilter3BandEq eq;
        apply (eq, c.settings);
        eq.setSampleRate ((float) rate);
        EXPECT_NEAR (decibels (UnitDriver (eq).gainAt (c.hz, rate)), c.expectedDb, c.toleranceDb) << c.name;
    }
}

// The labelled settings give +24, -24 and +24 dB, and no rate is set; after a 4096-sample tone,
// clear() and then a silent block must give a peak under 1e-20, so no filter state survives the
// clear.
TEST (ThreeBandEq, ClearEmptiesEveryState)
{
    PostFilter3BandEq eq;
    apply (eq, { 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f });
    UnitDriver driver (eq);
    auto tone = TestSignals::sine (4096, 300.0, 44100.0);
    driver.run (tone);

    eq.clear();
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    driver.run (silence);

    EXPECT_LT (TestSignals::peak (silence), 1.0e-20f);
}

// The gain ramp takes dB divided by 40, so +9 dB is 0.225 and -15 dB is -0.375; both ramp targets
// are set before setSampleRate.
TEST (EqSection, EveryResponseTypeFollowsItsMix)
{
    struct Case { const char* name; EqSection::Mode mode; double dB; };
    const Case cases[] = {
        { "low-pass", EqSection::lowPass, 0.0 },
        { "band-pass", EqSection::bandPass, 0.0 },
        { "high-pass", EqSection::highPass, 0.0 },
        { "notch", EqSection::notch, 0.0 },
        { "peak", EqSection::peak, 0.0 },
        { "all-pass", EqSection::allPass, 0.0 },
        { "bell +9 dB", EqSection::bell, 9.0 },
        { "bell -15 dB", EqSection::bell, -15.0 },
        { "low shelf +9 dB", EqSection::lowShelf, 9.0 },
        { "low shelf -15 dB", EqSection::lowShelf, -15.0 },
        { "high shelf +9 dB", EqSection::highShelf, 9.0 },
        { "high shelf -15 dB", EqSection::highShelf, -15.0 },
    };
    // Probes at 200 ... 16000 Hz lie on both sides of this 2000 Hz corner.
    const double corner = 2000.0;

    for (const double rate : rates)
        for (const auto& c : cases)
        {
            EqSection section (c.mode);
            section.frequencyRamp.setTarget ((float) corner);
            section.gainRamp.setTarget ((float) (c.dB / 40.0));
            // SectionUnit ignores setSampleRate, so the section's rate is set here, before any
            // measuring.
            section.setSampleRate ((float) rate);

            // The notch's own frequency is left out: nothing is left to measure there.
            for (const double hz : { 200.0, 1000.0, 3000.0, 8000.0, 16000.0 })
            {
                const double expected = std::abs (sectionResponse (c.mode, corner, c.dB, hz, rate));
                const double measured = sectionGainAt (section, hz, rate);
                EXPECT_TRUE (Expected::close (measured, expected))
                    << c.name << ", " << rate << " Hz rate, at " << hz << " Hz: " << measured << " against " << expected;
            }
        }
}
