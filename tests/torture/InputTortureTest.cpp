#include "common/TemporaryFolder.h"
#include "plugin/ParameterTable.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

// The whole plug-in, through its host stand-in, fed what no sound should be: NaN, infinities,
// denormals, full-scale square waves and DC, with every setting at each of its extremes. The
// output stays finite wherever the input is finite, the limiter keeps it at or under 0 dBFS,
// and a sine played afterwards comes out as it does from a plug-in that never saw the bad input.
namespace
{
    constexpr int largestBlock = 8192;
    constexpr int limitRow = 33;         // output_limit
    constexpr double tortureSeconds = 0.5;
    constexpr double badBurstSeconds = 0.05;
    // Every delay reaches at most 8 s back (ping-pong doubles 4 s), the limiter 5 ms more.
    constexpr double longestDelaySeconds = 8.0 + 0.01;
    constexpr double listenSeconds = 0.5;
    constexpr float sineLevel = 0.25f;

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float smallestDenormal = std::numeric_limits<float>::denorm_min();

    enum class Bad { nan, infinity, denormals, square, dc };

    struct Signal
    {
        const char* name;
        Bad kind;
        bool finite;
    };

    const Signal signals[] = {
        { "NaN", Bad::nan, false },
        { "infinity", Bad::infinity, false },
        { "denormals", Bad::denormals, true },
        { "square", Bad::square, true },
        { "DC", Bad::dc, true },
    };

    // Sample i of the bad signal on a channel, at a rate.
    float badSample (Bad kind, int channel, int i, double rate)
    {
        switch (kind)
        {
            case Bad::nan:       return (i & 1) != 0 ? notANumber : -notANumber;
            case Bad::infinity:  return (i + channel) % 3 == 0 ? infinity : -infinity;
            case Bad::denormals: return (float) ((i % 7) - 3) * smallestDenormal * (float) (1 + (i % 1000));
            case Bad::square:
            {
                // 50 Hz on the left, half the rate (every sample flips) on the right.
                const auto period = channel == 0 ? juce::jmax (2, (int) (rate / 50.0)) : 2;
                return (i % period) < period / 2 ? 1.0f : -1.0f;
            }
            case Bad::dc:        return channel == 0 ? 1.0f : -1.0f;
        }

        return 0.0f;
    }

    using Settings = std::vector<float>; // normalised value per host parameter, host order

    struct Config
    {
        juce::String name;
        Settings settings;
    };

    Settings defaults()
    {
        ParameterTable table;
        buildParameterTable (table);
        Settings values;

        for (int row = 0; row < ParameterTable::numParameters; ++row)
            values.push_back (table.defaultValues[row] / table.ranges.getReference (row).end);

        return values;
    }

    // Each setting at 0 and at 1 with the rest at their defaults and the limiter on (the limiter's
    // own row gives it off too); every setting at 0 and every one at 1; corners of random extremes.
    std::vector<Config> extremes (int corners)
    {
        ParameterTable table;
        buildParameterTable (table);
        std::vector<Config> configs;

        for (int row = 0; row < ParameterTable::numParameters; ++row)
            for (const auto value : { 0.0f, 1.0f })
            {
                auto settings = defaults();
                settings[(size_t) limitRow] = 1.0f;
                settings[(size_t) row] = value;
                configs.push_back ({ table.ids[row] + "=" + juce::String (value), settings });
            }

        for (const auto value : { 0.0f, 1.0f })
            configs.push_back ({ "every setting " + juce::String (value), Settings (ParameterTable::numParameters, value) });

        juce::Random random (99);

        for (int corner = 0; corner < corners; ++corner)
        {
            Settings settings;

            for (int row = 0; row < ParameterTable::numParameters; ++row)
                settings.push_back (random.nextBool() ? 1.0f : 0.0f);

            configs.push_back ({ "corner " + juce::String (corner), settings });
        }

        return configs;
    }

    // One fresh instance, fed block by block in random sizes.
    class Player
    {
    public:
        Player (const Settings& settings, double rateIn, int seed) : rate (rateIn), random (seed)
        {
            for (int row = 0; row < (int) settings.size(); ++row)
                instance->setParameter (row, settings[(size_t) row]);

            instance->setTempo (120.0);
            EXPECT_TRUE (instance->initialise (rate, largestBlock));
        }

        // Plays `numSamples` of the signal, giving each output sample and its position to `check`.
        template <typename Source, typename Check>
        void play (int numSamples, Source source, Check check)
        {
            for (int done = 0; done < numSamples;)
            {
                const auto n = juce::jmin (numSamples - done, 1 + random.nextInt (largestBlock));

                for (int i = 0; i < n; ++i)
                {
                    left[(size_t) i] = source (0, position + i);
                    right[(size_t) i] = source (1, position + i);
                }

                ASSERT_TRUE (instance->render (left.data(), right.data(), n));

                for (int i = 0; i < n; ++i)
                {
                    check (left[(size_t) i], position + i);
                    check (right[(size_t) i], position + i);
                }

                done += n;
                position += n;
            }
        }

        int samples (double seconds) const { return (int) std::ceil (seconds * rate); }

        double rate;

    private:
        std::unique_ptr<Tavrel_freeAUInstance> instance = Tavrel_freeAUFactory();
        juce::Random random;
        std::vector<float> left = std::vector<float> (largestBlock), right = std::vector<float> (largestBlock);
        int position = 0;
    };

    struct Outcome
    {
        bool finiteWhereExpected = true;
        float loudest = 0.0f;  // largest finite magnitude
        double listenedRms = 0.0;
    };

    // The bad signal (a burst of it when it is not finite), silence until every delay has moved
    // past it, then a sine that is listened to at the end.
    Outcome torture (const Settings& settings, double rate, const Signal* signal)
    {
        Player player (settings, rate, 7);
        Outcome outcome;
        const auto badLength = player.samples (signal != nullptr && ! signal->finite ? badBurstSeconds : tortureSeconds);
        const auto finiteFrom = signal != nullptr && ! signal->finite ? badLength + player.samples (longestDelaySeconds) : 0;
        const auto sineLength = player.samples (longestDelaySeconds + listenSeconds);
        const auto listenFrom = badLength + sineLength - player.samples (listenSeconds);
        double sum = 0.0;

        const auto check = [&] (float sample, int at)
        {
            if (std::isfinite (sample))
                outcome.loudest = juce::jmax (outcome.loudest, std::abs (sample));
            else if (at >= finiteFrom)
                outcome.finiteWhereExpected = false;

            if (at >= listenFrom)
                sum += (double) sample * sample;
        };

        player.play (badLength, [&] (int channel, int i) { return signal != nullptr ? badSample (signal->kind, channel, i, rate) : 0.0f; }, check);

        const auto omega = juce::MathConstants<double>::twoPi * 440.0 / rate;
        player.play (sineLength, [&] (int, int i) { return sineLevel * (float) std::sin (omega * (i - badLength)); }, check);

        outcome.listenedRms = std::sqrt (sum / (2.0 * (badLength + sineLength - listenFrom)));
        return outcome;
    }

    double decibels (double level) { return 20.0 * std::log10 (juce::jmax (level, 1.0e-9)); }

    // The plug-in keeps a settings file in HOME.
    class InputTorture : public testing::TestWithParam<int>
    {
    protected:
        InputTorture() { setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); }
        ~InputTorture() override { home.deleteRecursively(); }

        // Every signal through the configurations of one shard (every shards-th, from GetParam()).
        void tortureShard (const std::vector<Config>& configs, double rate)
        {
            for (size_t index = (size_t) GetParam(); index < configs.size(); index += shards)
            {
                const auto& config = configs[index];
                const auto untouched = torture (config.settings, rate, nullptr);

                for (const auto& signal : signals)
                {
                    const auto name = juce::String (signal.name) + " into " + config.name + " at " + juce::String (rate) + " Hz";
                    const auto tortured = torture (config.settings, rate, &signal);

                    EXPECT_TRUE (tortured.finiteWhereExpected) << name;

                    if (config.settings[(size_t) limitRow] > 0.0f)
                    {
                        EXPECT_LE (tortured.loudest, 1.0f) << name;
                    }

                    // The sound comes back: as loud, within a few dB, as from a plug-in that only
                    // ever heard silence and the sine.
                    EXPECT_NEAR (decibels (tortured.listenedRms), decibels (untouched.listenedRms), 3.0) << name;
                }
            }
        }

        static constexpr int shards = 6;
        const juce::File home = createUniqueTemporaryFolder ("tavrel-torture-home");
    };
}

TEST_P (InputTorture, EveryExtremeAt44100Hz)
{
    tortureShard (extremes (16), 44100.0);
}

TEST_P (InputTorture, CornersAtTheLowestAndHighestRates)
{
    std::vector<Config> corners;

    for (const auto& config : extremes (4))
        if (config.name.startsWith ("corner") || config.name.startsWith ("every"))
            corners.push_back (config);

    tortureShard (corners, 8000.0);
    tortureShard (corners, 384000.0);
}

INSTANTIATE_TEST_SUITE_P (Shards, InputTorture, testing::Range (0, 6));
