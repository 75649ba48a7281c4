/*
 * Checks the processor's parameter table and its plug-in shape against a fixed expectation: order,
 * ids, names, ranges, defaults, discrete steps, programs and bus layouts. Each test builds its own
 * default-constructed processor and reads it through the host-facing interface. The table test
 * also reads the processor's own id list and range-end map, so those must stay aligned with the
 * host's parameter order.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // One expected parameter, in plain units; the default is compared after being normalised by
    // the end of the range.
    struct Row
    {
        const char* id;
        const char* name;
        float end;      // every range starts at 0
        float interval; // 0 for continuous rows
        float defaultValue;
    };

    // The row order is the index order a host sees, so inserting or moving a row shifts every
    // later index.
    constexpr Row expectedRows[] = {
        { "input_level",           "In Level",           1, 0, 1 },
        { "input_drive",           "In Gain",            1, 0, 0 },
        { "input_hp",              "In LoCut",           1, 0, 0 },
        { "input_lp",              "In HiCut",           1, 0, 1 },
        { "delay_enginetype",      "Delay Engine Type",  5, 1, 0 },
        { "simple_timerange",      "Simple Time Range",  2, 1, 1 },
        { "simple_delaytime",      "Simple Time",        1, 0, 0.5f },
        { "simple_timesync",       "Simple Time Sync",   1, 1, 0 },
        { "simple_timepingpong",   "Simple PingPong",    1, 1, 0 },
        { "simple_timeoffset",     "Simple Time Offset", 1, 0, 0 },
        { "delayshared_feedback",  "Delay FB",           1, 0, 0.5f },
        { "delayshared_xfeedback", "XFB On/off",         1, 1, 0 },
        { "delayshared_fbhp",      "FB LoCut",           1, 0, 0 },
        { "delayshared_fblp",      "FB HiCut",           1, 0, 1 },
        { "delaymain_pan",         "Delay Pan",          1, 0, 0.5f },
        { "delaymain_panlocation", "Delay Pan Pre/Post", 1, 1, 1 },
        { "delaymain_out",         "Delay Out Lev",      1, 0, 1 },
        { "delaymain_gain",        "Delay Gain",         1, 0, 0 },
        { "postfilter_onoff",      "Post Filter On/Off", 1, 1, 0 },
        { "postfilter_filtertype", "Post Filter Type",   3, 1, 0 },
        { "postfilter_hplp_locut", "PostFilter LoCut",   1, 0, 0 },
        { "postfilter_hplp_hicut", "PostFilter HiCut",   1, 0, 1 },
        { "lofi_onoff",            "Lofi ON/OFF",        1, 1, 0 },
        { "lofi_prepost",          "Lofi Pre/Post",      1, 1, 1 },
        { "lofi_bitreduce",        "Lofi Bit Reduce",    1, 0, 0 },
        { "lofi_downsamp",         "Lofi Down Samp",     1, 0, 0 },
        { "ducker_onoff",          "Ducker On/Off",      1, 1, 0 },
        { "ducker_source",         "Ducker Source",      1, 1, 1 },
        { "ducker_sens",           "Ducker Sens",        1, 0, 0.5f },
        { "ducker_attack",         "Ducker Attack",      1, 0, 0.5f },
        { "ducker_release",        "Ducker Release",     1, 0, 0.5f },
        { "output_dry",            "MainOut Dry",        1, 0, 1 },
        { "output_wet",            "MainOut Wet",        1, 0, 0.8f },
        { "output_limit",          "Limiter On/Off",     1, 1, 0 },
        { "output_bypass",         "Output Bypass",      1, 1, 0 },
    };
}

TEST (ParameterTable, HostSeesThe35ParametersInTableOrderWithTheirNamesRangesAndDefaults)
{
    Tavrel_freeAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops before indexing the table when the counts differ, so a missing or extra parameter
    // cannot read past the end of expectedRows.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedRows));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedRows[index];
        // Every parameter must be a ranged parameter; a plain AudioProcessorParameter gives null
        // here and fails for that index.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (p, nullptr) << index;
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (p->getParameterIndex(), index);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getName (100), expected.name);
        // The label is expected to repeat the name, not to give a unit.
        EXPECT_EQ (p->getLabel(), expected.name);
        EXPECT_EQ (p->getNormalisableRange().start, 0.0f);
        EXPECT_EQ (p->getNormalisableRange().end, expected.end);
        EXPECT_EQ (p->getNormalisableRange().interval, expected.interval);
        EXPECT_EQ (p->getNormalisableRange().skew, 1.0f);
        // Normalised default is the plain default over the range end: simple_timerange has default
        // 1 and end 2, so 0.5; delay_enginetype has 0 and end 5, so 0.
        EXPECT_EQ (p->getDefaultValue(), expected.defaultValue / expected.end);
        EXPECT_EQ (p->getValue(), expected.defaultValue / expected.end);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        // Only rows with an interval of 1 count as discrete; continuous rows carry interval 0.
        EXPECT_EQ (p->isDiscrete(), expected.interval == 1.0f);

        // The processor's own id list and range-end map must match the host's view at each index.
        EXPECT_EQ (processor.parameterIds[index], expected.id);
        EXPECT_EQ (processor.rangeEndMap.at (index), expected.end);
    }
}

// Hosts list parameters by name: no two alike, and none named like the bypass a VST3 host adds.
TEST (ParameterTable, NamesAreUniqueAndDifferFromTheHostsOwnBypass)
{
    Tavrel_freeAudioProcessor processor;
    // Seeding the list with "Bypass" makes any parameter of that name fail, just as a second
    // parameter sharing a name does.
    juce::StringArray names { "Bypass" };

    for (auto* p : processor.getParameters())
    {
        const auto name = p->getName (100);
        EXPECT_FALSE (names.contains (name)) << name;
        names.add (name);
    }
}

TEST (ParameterTable, WholeNumberParametersOfferTheirStepsAndTexts)
{
    struct Case
    {
        const char* id;
        int steps;
    };

    // For whole-number rows the step count is the range end plus one: delay_enginetype ends at 5,
    // so 6 steps; output_bypass ends at 1, so 2.
    const Case cases[] = { { "delay_enginetype", 6 }, { "simple_timerange", 3 }, { "postfilter_filtertype", 4 },
                           { "output_bypass", 2 } };

    Tavrel_freeAudioProcessor processor;

    for (const auto& c : cases)
    {
        auto& p = PluginTestSupport::parameter (processor, c.id);
        EXPECT_EQ (p.getNumSteps(), c.steps) << c.id;

        for (int step = 0; step < c.steps; ++step)
        {
            // Steps are spread evenly over 0 to 1: postfilter_filtertype has 4 steps, so step 2
            // sits at 2/3, shows the text "2" and converts back to 2.0. Each case needs at least
            // two steps, since the divisor is steps minus one.
            const auto normalised = (float) step / (float) (c.steps - 1);
            EXPECT_EQ (p.getText (normalised, 20), juce::String (step)) << c.id << " step " << step;
            EXPECT_EQ (p.convertFrom0to1 (normalised), (float) step) << c.id;
        }
    }
}

TEST (ParameterTable, TheProcessorIsAStereoEffectWithOneProgramNoMidiAndNoTail)
{
    Tavrel_freeAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tavrel_free");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // With a single program, selecting another index or renaming one has no effect: the current
    // program stays 0.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    // An index beyond the only program gives an empty name as well.
    EXPECT_EQ (processor.getProgramName (7), juce::String());

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ParameterTable, OnlyStereoInAndStereoOutAreAccepted)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set input;
        Set output;
        bool accepted;
    };

    // Acceptance depends on the channel count and not on the set's name: two discrete channels
    // pass like stereo, while mono, disabled and 5.1 buses on either side fail.
    const Case cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "two discrete channels", Set::discreteChannels (2), Set::discreteChannels (2), true },
        { "mono in", Set::mono(), Set::stereo(), false },
        { "mono out", Set::stereo(), Set::mono(), false },
        { "no input", Set::disabled(), Set::stereo(), false },
        { "no output", Set::stereo(), Set::disabled(), false },
        { "surround", Set::create5point1(), Set::create5point1(), false },
    };

    Tavrel_freeAudioProcessor processor;

    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus, matching the single bus of
        // each direction checked above.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}
