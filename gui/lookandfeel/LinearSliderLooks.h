#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/** Draws nothing: the hidden slider behind every choice tab stays invisible wherever it is. */
class VekCLAF_CtrlSlider : public Tavrel_CLAF_Base
{
public:
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider&) override {}
};

/** A vertical level bar filled from the value down to the bottom of the track, with a line at
    its top edge while the value is exactly 0. */
class VekCLAF_FlatSlider : public Tavrel_CLAF_Base
{
public:
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
};

/** The geometry of a thin horizontal track, kept for one width of the track area. */
struct TrackSliderGeometry
{
    int cachedWidth = 0;
    float lineThickness = 0.0f;
    juce::Rectangle<int> upperArea;
    juce::Rectangle<int> lowerArea;
    juce::Point<float> trackStart, trackEnd;
};

/*  Three looks of a thin horizontal track with a value line from its left end to a round thumb,
    and the slider's name in a text strip. The track's height in the component is fixed at the
    first draw of a width (y is not added), while the value line's end and the thumb follow y.
*/

/** The PM pan slider: the name between an "L" and an "R" under the track. */
class VekCLAF_PanSlider : public Tavrel_CLAF_Base
{
public:
    VekCLAF_PanSlider();

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

private:
    TrackSliderGeometry geometry;
    juce::String legendText;
};

/** The filter morph slider: the name above, "LP", "BP" and "HP" below, in a fixed grey. */
class VekCLAF_SvfMorphSlider : public Tavrel_CLAF_Base
{
public:
    VekCLAF_SvfMorphSlider();

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

private:
    TrackSliderGeometry geometry;
    juce::String legendText;
};

/** The formant panel's smoothing slider: the name below the track. */
class Tavrel_CLAF_SmoothSlider : public Tavrel_CLAF_Base
{
public:
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

private:
    TrackSliderGeometry geometry;
};
