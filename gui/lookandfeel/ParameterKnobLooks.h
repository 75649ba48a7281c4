#pragma once

#include "gui/lookandfeel/KnobGeometryCache.h"
#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/*  The rotary knobs of the panels, all drawn by one routine over a geometry cache keyed by the
    width. A unipolar look draws the value arc from the start of the rotary range; a bipolar look
    draws it from 12 o'clock outwards, marks the centre with a small triangle and writes "L"/"R"
    or "-"/"+" under the knob for some slider names. Every look writes the slider's name at the
    top and shows corner marks while the pointer is over an enabled knob. Colours come from the
    slider's textBoxOutline, track, textBoxText and textBoxHighlight colours.
*/

/** The section panels' knob: a dark disc with a shadow and a slot pointer (only while enabled),
    and a value arc from the start of the range. */
class Tavrel_CLAF_DelayPanelParamKnob_UniType : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::DropShadow knobShadow { juce::Colour (0x90000000), 4, {} };
    KnobGeometryCache cache;
};

/** The bipolar form of the section panels' knob; its pointer shows even while disabled. */
class Tavrel_CLAF_DelayPanelParamKnob_BiType : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::DropShadow knobShadow { juce::Colour (0x90000000), 4, {} };
    KnobGeometryCache cache;
};

/** The delay panels' flat knob: the arcs in shades of the track colour around a translucent
    inner circle, with no disc, shadow or pointer. */
class Tavrel_DelayPanelFlatKnobUni : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    KnobGeometryCache cache;
};

/** The bipolar form of the delay panels' flat knob. */
class Tavrel_DelayPanelFlatKnobBi : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    KnobGeometryCache cache;
};

/** A knob like the unipolar parameter knob with ring segments instead of arcs, whose disc shows
    the name of the vowel that the slider's value selects ("aaa", "eee", "ooo", "iii", "uuu"). */
class Tavrel_CLAF_VowelKnob : public Tavrel_CLAF_Base
{
public:
    Tavrel_CLAF_VowelKnob();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::DropShadow knobShadow { juce::Colour (0x90000000), 4, {} };
    KnobGeometryCache cache;
    juce::Rectangle<int> vowelArea;
    juce::StringArray vowelNames;
};
