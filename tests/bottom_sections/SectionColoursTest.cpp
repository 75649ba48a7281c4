/*
 * Checks, for each switch and knob in the three bottom sections, that each of four colour IDs is
 * set on the control itself and holds the expected value. The cases are tables of a control and
 * its four colours, all checked by one shared helper.
 */
#include "BottomSectionsSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace PanelTest;
using namespace BottomSectionsTest;

// The colours each control of the three bottom sections is drawn with, switches on and off.
namespace
{
    // A button's on, off, text-on and text-off colours; a knob's outline, track, text and highlight.
    using Colours = std::array<juce::uint32, 4>;

    // The order matches the Colours arrays: on, off, text on, text off.
    constexpr int buttonColourIds[] = { juce::TextButton::buttonOnColourId, juce::TextButton::buttonColourId,
                                        juce::TextButton::textColourOnId, juce::TextButton::textColourOffId };
    // Outline, track, text, highlight, in the same order as the knob Colours arrays.
    constexpr int knobColourIds[] = { juce::Slider::textBoxOutlineColourId, juce::Slider::trackColourId,
                                      juce::Slider::textBoxTextColourId, juce::Slider::textBoxHighlightColourId };

    void expectColours (juce::Component& control, const int (&ids)[4], const Colours& expected, const char* what)
    {
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // isColourSpecified requires the colour to be set on the component itself, so a colour
            // that only comes from the look-and-feel fails here.
            EXPECT_TRUE (control.isColourSpecified (ids[i])) << what << ", colour " << i;
            // The failure message names the control and the position of the colour in the array.
            EXPECT_EQ (control.findColour (ids[i]), juce::Colour (expected[i])) << what << ", colour " << i;
        }
    }
}

TEST (SectionColours, EverySwitchAndKnobHasItsColours)
{
    Rig rig;
    Sections s (rig);

    const Colours power { 0xFF78EDD5, 0xFF252525, 0x0035E3C1, 0x00575757 };
    const Colours prePost { 0x0012876F, 0xFF2F2F2F, 0xFF35E3C1, 0xFF575757 };
    // Limit and Bypass share one set of colours.
    const Colours outputSwitch { 0xFF151515, 0xFF2F2F2F, 0xFF35E3C1, 0xFF575757 };

    struct ButtonCase { const char* what; juce::Button& button; Colours colours; };
    // Both Pre and Post tab buttons are checked against the same prePost set.
    const ButtonCase buttons[] = {
        { "lo-fi on/off", s.lofi->onOffButton, power },
        { "lo-fi Pre", *s.lofi->prePostTab->tabButtons[0], prePost },
        { "lo-fi Post", *s.lofi->prePostTab->tabButtons[1], prePost },
        { "ducker on/off", s.ducker->onOffButton, power },
        { "ducker source", s.ducker->sourceButton, { 0xFF78EDD5, 0xFF252525, 0xFF78EDD5, 0xFF121212 } },
        { "Limit", s.output->limitButton, outputSwitch },
        { "Bypass", s.output->bypassButton, outputSwitch },
        { "lock", s.output->lockButton, { 0xFFDDDDDD, 0xFF121212, 0xFFDDDDDD, 0xFF121212 } },
    };

    for (const auto& c : buttons)
        expectColours (c.button, buttonColourIds, c.colours, c.what);

    // The caption's text colour is checked with findColour only, so it need not be set on the
    // label itself.
    EXPECT_EQ (s.ducker->sourceLabel.findColour (juce::Label::textColourId), juce::Colour (0xFF959595));

    const Colours effect { 0xFF434343, 0xFF22FFD9, 0xFFCFCFCF, 0xFF565656 };
    const Colours level { 0xFF434343, 0xFF22FFD9, 0xFFD5D5D5, 0xFF565656 };
    // The four hidden modulation knobs use their own set, with a different track colour from the
    // level knobs.
    const Colours modulation { 0xFF434343, 0xFFE5E5E5, 0xFFDDDDDD, 0xFF535353 };

    struct KnobCase { const char* what; juce::Slider& knob; Colours colours; };
    const KnobCase knobs[] = {
        { "Down Samp", s.lofi->downSampKnob, effect },    { "Bit Reduce", s.lofi->bitReduceKnob, effect },
        { "Sens", s.ducker->sensKnob, effect },           { "Attack", s.ducker->attackKnob, effect },
        { "Release", s.ducker->releaseKnob, effect },     { "Dry", s.output->dryKnob, level },
        { "Wet", s.output->wetKnob, level },              { "Dry 1", s.output->dryModKnob1, modulation },
        { "Dry 2", s.output->dryModKnob2, modulation },   { "Wet 1", s.output->wetModKnob1, modulation },
        { "Wet 2", s.output->wetModKnob2, modulation },
    };

    for (const auto& c : knobs)
        expectColours (c.knob, knobColourIds, c.colours, c.what);
}
