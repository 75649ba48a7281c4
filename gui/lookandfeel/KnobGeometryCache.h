#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The fixed proportions of a knob look, set once per look class. */
struct KnobShape
{
    float footInnerProportion;     // inner radius of the foot ring, as a share of the knob radius
    float footStartAngle;
    float footEndAngle;
    float backgroundArcThickness;  // share of the width; 0 for a ring segment instead of an arc
    float backgroundRingInner;     // inner proportion of that ring segment
    bool bipolar;                  // split background arc, centre marker and legend strip
    bool cornerMarks;
    bool disc;                     // disc path, its shadow offset and the pointer size

    static constexpr float discInsetRatio = 0.008f;
};

/** The geometry of a knob drawn at one width: its rings, disc, title strip and marks.

    Rebuilt from the draw's area and the slider's size whenever a draw comes with another width,
    kept otherwise, so one look serves all knobs of one width on its panel and only the value
    arc and the pointer are built on every paint. Angles are radians clockwise from 12 o'clock.
*/
struct KnobGeometryCache
{
    /** Rebuilds when width differs from the cached one; returns whether it did. */
    bool update (const KnobShape& shape, int x, int y, int width, int height, const juce::Slider& slider);

    int cachedWidth = 0;
    float radius = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    juce::Rectangle<float> ringBox;
    juce::Rectangle<int> sliderBounds;
    juce::Rectangle<int> nameArea;
    juce::Rectangle<int> legendArea;
    juce::Path footPath;
    juce::Path arcPath;
    juce::Path markerPath;
    juce::Rectangle<float> discArea, discInner1, discInner2;
    juce::Path discPath;
    juce::Point<int> shadowOffset;
    float pointerLength = 0.0f, pointerWidth = 0.0f;
    juce::Path bracketPath;
    float bracketThickness = 0.0f;

private:
    void rebuild (const KnobShape& shape, int x, int y, int width, int height, int sliderWidth, int sliderHeight);
    void buildBackground (const KnobShape& shape, int width);
    void buildDisc (const KnobShape& shape);
    void buildBipolarMarks (int sliderWidth, int sliderHeight);
};
