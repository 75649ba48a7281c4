/*
 * Builds the 35 host parameters from one constant table of rows, each giving an ID, a display
 * name, a kind and a plain default. A row's kind picks its range: a switch or a choice steps in
 * whole numbers from 0, and a continuous row runs from 0 to 1 with no step. buildParameterTable
 * copies the rows in order into the table's four parallel arrays, so index i in each array
 * describes the same parameter.
 */
#include "plugin/ParameterTable.h"

namespace
{
    // The number in a choice's name is how many whole values its range holds, counting from 0.
    enum class Kind { continuous, toggle, choiceOfSix, choiceOfThree, choiceOfFour };

    struct Row
    {
        const char* id;
        const char* displayName;
        Kind kind;
        // A plain value within the row's range, not a normalised one: simple_timerange's default
        // of 1 in 0 to 2 is normalised 0.5.
        float defaultValue;
    };

    juce::NormalisableRange<float> rangeOf (Kind kind)
    {
        // Interval 1 makes isWholeNumber true for every kind but continuous, whose interval 0
        // leaves the range unstepped.
        switch (kind)
        {
            case Kind::toggle:        return { 0.0f, 1.0f, 1.0f };
            case Kind::choiceOfSix:   return { 0.0f, 5.0f, 1.0f };
            case Kind::choiceOfThree: return { 0.0f, 2.0f, 1.0f };
            case Kind::choiceOfFour:  return { 0.0f, 3.0f, 1.0f };
            case Kind::continuous:    break;
        }

        // Reached by continuous, and by any value outside the enum, since the switch has no
        // default.
        return { 0.0f, 1.0f, 0.0f };
    }

    // The order here is host order, so moving or removing a row renumbers every parameter after
    // it.
    constexpr Row rows[] = {
        { "input_level",           "In Level",           Kind::continuous,    1.0f },
        { "input_drive",           "In Gain",            Kind::continuous,    0.0f },
        { "input_hp",              "In LoCut",           Kind::continuous,    0.0f },
        { "input_lp",              "In HiCut",           Kind::continuous,    1.0f },
        { "delay_enginetype",      "Delay Engine Type",  Kind::choiceOfSix,   0.0f },
        { "simple_timerange",      "Simple Time Range",  Kind::choiceOfThree, 1.0f },
        { "simple_delaytime",      "Simple Time",        Kind::continuous,    0.5f },
        { "simple_timesync",       "Simple Time Sync",   Kind::toggle,        0.0f },
        { "simple_timepingpong",   "Simple PingPong",    Kind::toggle,        0.0f },
        { "simple_timeoffset",     "Simple Time Offset", Kind::continuous,    0.0f },
        { "delayshared_feedback",  "Delay FB",           Kind::continuous,    0.5f },
        { "delayshared_xfeedback", "XFB On/off",         Kind::toggle,        0.0f },
        { "delayshared_fbhp",      "FB LoCut",           Kind::continuous,    0.0f },
        { "delayshared_fblp",      "FB HiCut",           Kind::continuous,    1.0f },
        { "delaymain_pan",         "Delay Pan",          Kind::continuous,    0.5f },
        { "delaymain_panlocation", "Delay Pan Pre/Post", Kind::toggle,        1.0f },
        { "delaymain_out",         "Delay Out Lev",      Kind::continuous,    1.0f },
        { "delaymain_gain",        "Delay Gain",         Kind::continuous,    0.0f },
        { "postfilter_onoff",      "Post Filter On/Off", Kind::toggle,        0.0f },
        { "postfilter_filtertype", "Post Filter Type",   Kind::choiceOfFour,  0.0f },
        { "postfilter_hplp_locut", "PostFilter LoCut",   Kind::continuous,    0.0f },
        { "postfilter_hplp_hicut", "PostFilter HiCut",   Kind::continuous,    1.0f },
        { "lofi_onoff",            "Lofi ON/OFF",        Kind::toggle,        0.0f },
        { "lofi_prepost",          "Lofi Pre/Post",      Kind::toggle,        1.0f },
        { "lofi_bitreduce",        "Lofi Bit Reduce",    Kind::continuous,    0.0f },
        { "lofi_downsamp",         "Lofi Down Samp",     Kind::continuous,    0.0f },
        { "ducker_onoff",          "Ducker On/Off",      Kind::toggle,        0.0f },
        { "ducker_source",         "Ducker Source",      Kind::toggle,        1.0f },
        { "ducker_sens",           "Ducker Sens",        Kind::continuous,    0.5f },
        { "ducker_attack",         "Ducker Attack",      Kind::continuous,    0.5f },
        { "ducker_release",        "Ducker Release",     Kind::continuous,    0.5f },
        { "output_dry",            "MainOut Dry",        Kind::continuous,    1.0f },
        { "output_wet",            "MainOut Wet",        Kind::continuous,    0.8f },
        { "output_limit",          "Limiter On/Off",     Kind::toggle,        0.0f },
        { "output_bypass",         "Output Bypass",      Kind::toggle,        0.0f },
    };

    // Adding or removing a row without changing numParameters stops the build here.
    static_assert (std::size (rows) == ParameterTable::numParameters, "the table has 35 rows");
}

void buildParameterTable (ParameterTable& table)
{
    // Clearing first makes a second build replace the rows rather than append 35 more; clearQuick
    // keeps the arrays' storage.
    table.ids.clearQuick();
    table.displayNames.clearQuick();
    table.ranges.clearQuick();
    table.defaultValues.clearQuick();

    for (const auto& row : rows)
    {
        table.ids.add (row.id);
        table.displayNames.add (row.displayName);
        table.ranges.add (rangeOf (row.kind));
        table.defaultValues.add (row.defaultValue);
    }
}
