#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/** A plain flat knob: a ring segment for the whole range, one for the value, and the title. It
    ignores hover and the enabled state and keeps nothing between draws. */
class Tavrel_CLAF_FlatKnob_Uni : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

/** The small bipolar knob of a modulation amount: a ring split at 12 and 6 o'clock, a value
    segment growing from 12 o'clock and the title inside the ring.

    The panels give these knobs the rotary range 1.05 pi to 2.95 pi, so the value segment ends
    where the ring ends. The geometry is kept for one width, like the parameter knobs'.
*/
class Tavrel_CLAF_ModKnob_Bi : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    void rebuild (int x, int y, int width, int height, const juce::Slider& slider);

    const float backgroundSegments[4] { 1.05f * juce::MathConstants<float>::pi, 1.95f * juce::MathConstants<float>::pi,
                                        2.05f * juce::MathConstants<float>::pi, 2.95f * juce::MathConstants<float>::pi };
    const float ringInnerProportion = 0.74f;
    float bracketThickness = 0.0f;
    int cachedWidth = 0;
    float radius = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    juce::Rectangle<float> ringBox;
    juce::Path backgroundPath;
    juce::Path bracketPath;
    juce::Rectangle<int> sliderBounds;
    juce::Rectangle<int> textArea;
};

/** A rotary slider drawn as a number box: a value bar under the name joined with the value in
    per cent (0 to 99 with a "%" for the slider named "Smth ", 0 to 100 without for any other).
    It assumes a value range of 0 to 1. */
class VekCLAF_NumbBoxSlider : public Tavrel_CLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
