/*
 * Draws the panels' rotary knobs. Each of the four delay-panel looks hands its cache, an optional
 * shadow and a KnobStyle to drawKnob. drawKnob updates the KnobGeometryCache for the current
 * bounds, then paints back to front: hover brackets, foot, background arc, value arc, disc,
 * legends, pointer or inner circle, and the title last. The vowel knob reuses the cache, disc and
 * title helpers, but draws its value as a ring segment and writes a vowel name chosen by the
 * rounded slider value.
 */
#include "gui/lookandfeel/ParameterKnobLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::truncated;
    using ClafDrawing::pi;
    using ClafDrawing::drawTitle;

    // The two parameter looks call this with 0.065 (unipolar) and 0.088 (bipolar) and otherwise
    // share every field.
    constexpr KnobShape parameterKnobShape (float arcThickness, bool bipolar)
    {
        return { 0.87f, -0.8f * pi, -1.2f * pi, arcThickness, 0.0f, bipolar, true, true };
    }

    constexpr KnobShape flatKnobShape (bool bipolar)
    {
        return { 0.95f, -0.825f * pi, -1.175f * pi, 0.088f, 0.0f, bipolar, true, false };
    }

    // The vowel knob reads backgroundRingInner from this shape as its value ring's inner
    // proportion.
    constexpr KnobShape vowelKnobShape { 0.87f, -0.8f * pi, -1.2f * pi, 0.0f, 0.87f, false, false, true };

    struct Rotary
    {
        int x, y, width, height;
        float position, startAngle, endAngle;

        // angle() maps the 0–1 position linearly onto the rotary range, and offset() is the angle
        // from the range's middle. With start −2.5 and end 2.5, position 0.75 gives 1.25 for both.
        // The two agree only when the range is centred on 0 rad, which is 12 o'clock for the arcs
        // drawn here.
        float angle() const noexcept    { return startAngle + position * (endAngle - startAngle); }
        float offset() const noexcept   { return (position - 0.5f) * (endAngle - startAngle); }
    };

    struct KnobColours
    {
        explicit KnobColours (const juce::Slider& slider)
            : outline (slider.findColour (juce::Slider::textBoxOutlineColourId)),
              track (slider.findColour (juce::Slider::trackColourId)),
              text (slider.findColour (juce::Slider::textBoxTextColourId)),
              highlight (slider.findColour (juce::Slider::textBoxHighlightColourId))
        {
        }

        juce::Colour outline, track, text, highlight;
    };

    // A disabled knob never shows the hover look, even while it is being dragged.
    bool isHovered (const juce::Slider& slider)
    {
        return slider.isMouseOverOrDragging() && slider.isEnabled();
    }

    // The stroked outline of an arc at 0.9 of the radius, filled.
    void fillArc (juce::Graphics& g, const KnobGeometryCache& cache, float from, float to, float thickness, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (cache.centreX, cache.centreY, 0.9f * cache.radius, 0.9f * cache.radius, 0.0f, from, to, true);
        // createStrokedPath writes the outline back into arc, turning the centre line into a
        // fillable shape with rounded ends.
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (arc, arc);
        g.setColour (colour);
        g.fillPath (arc);
    }

    // From 12 o'clock outwards, once the value is further than 0.08 pi from the centre.
    void fillBipolarArc (juce::Graphics& g, const KnobGeometryCache& cache, const Rotary& r, float thickness, juce::Colour colour)
    {
        const auto offset = r.offset();
        // With a ±2.5 rad range, position 0.52 gives an offset of 0.1, inside the dead zone of
        // about 0.25 rad, so nothing is drawn; position 0.6 gives 0.5 and an arc from 0.25 to 0.5.
        const auto dead = 0.08f * pi;

        if (r.position < 0.5f && offset < -dead)
            fillArc (g, cache, -dead, offset, thickness, colour);
        else if (r.position > 0.5f && offset > dead)
            fillArc (g, cache, dead, offset, thickness, colour);
    }

    void fillMarker (juce::Graphics& g, const KnobGeometryCache& cache, const Rotary& r, juce::Colour track)
    {
        // Only an exact centre of 0.5 shows the marker in the full track colour; every other
        // position dims it.
        g.setColour (r.position == 0.5f ? track : track.darker (0.6f));
        g.fillPath (cache.markerPath);
    }

    struct Legends
    {
        const char* left;
        const char* right;
        float heightFactor;
    };

    const Legends* legendsFor (const juce::String& name)
    {
        // These are static, so the returned pointers stay valid after the call; the name match is
        // exact and case-sensitive.
        static const Legends pan { "L", "R", 0.92f };
        static const Legends signs { "-", "+", 1.1f };

        if (name == "Pan")
            return &pan;

        for (auto* signName : { "Width", "Low", "Mid", "High", "Gain" })
            if (name == signName)
                return &signs;

        return nullptr;
    }

    void drawLegends (juce::Graphics& g, const KnobGeometryCache& cache, const juce::String& name, juce::Colour colour)
    {
        const auto* legends = legendsFor (name);

        if (legends == nullptr)
            return;

        g.setColour (colour);
        // The sign pair is drawn at 1.1 of the legend strip's height, taller than the strip
        // itself, and the pan letters at 0.92.
        g.setFont (ClafDrawing::font ("Robot Bold", (float) truncated (legends->heightFactor * (float) cache.legendArea.getHeight())));
        ClafDrawing::drawLine (g, legends->left, cache.legendArea, juce::Justification::bottomLeft);
        ClafDrawing::drawLine (g, legends->right, cache.legendArea, juce::Justification::bottomRight);
    }

    void drawDisc (juce::Graphics& g, const KnobGeometryCache& cache, juce::DropShadow& shadow, juce::Colour innerColour)
    {
        // The shadow belongs to the look and is reused on every draw, so its offset is set from
        // the current geometry each time.
        shadow.offset = cache.shadowOffset;
        shadow.drawForPath (g, cache.discPath);

        g.setColour (juce::Colour (0xFF303030));
        g.fillPath (cache.discPath);
        g.setColour (juce::Colour (0xCC000000));
        g.fillEllipse (cache.discInner1);
        g.setColour (innerColour);
        g.fillEllipse (cache.discInner2);
    }

    // A rounded slot reaching 0.33 of the radius towards the value and 0.32 the other way.
    void drawPointer (juce::Graphics& g, const KnobGeometryCache& cache, float angle, juce::Colour track)
    {
        juce::Path pointer;
        pointer.addRoundedRectangle (-cache.pointerWidth / 2.0f, -0.33f * cache.radius, cache.pointerWidth, cache.pointerLength,
                                     4.0f, 4.0f, true, true, true, true);
        // The slot was built pointing up around the origin, so it is rotated there first and then
        // moved to the knob centre; in the opposite order it would swing around the component's
        // corner.
        pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cache.centreX, cache.centreY));

        g.setColour (juce::Colour (0x73000000));
        g.fillPath (pointer);
        g.setColour (track.withAlpha ((juce::uint8) 0x19));
        ClafDrawing::strokeOutline (g, pointer, 1.0f);
    }

    void drawInnerCircle (juce::Graphics& g, const KnobGeometryCache& cache, juce::Colour track)
    {
        const auto d = cache.discArea.getWidth();
        // A 50-pixel disc gives a circle 26 across, inset 12 on each side; jmax keeps the side at
        // 0 for a negative width.
        const auto side = juce::jmax (0.0f, d - 0.48f * d);
        const juce::Rectangle<float> circle (cache.discArea.getX() + 0.24f * d, cache.discArea.getY() + 0.24f * d, side, side);

        // A circle of no size has no outline either (the stroke would leave a dot).
        if (circle.isEmpty())
            return;

        g.setColour (track.darker (0.5f).withAlpha ((juce::uint8) 0x3A));
        g.fillEllipse (circle);
        g.setColour (track.withAlpha ((juce::uint8) 0x73));
        g.drawEllipse (circle, 1.0f);
    }


    //==============================================================================
    enum class Face
    {
        parameter,   // dark disc with shadow and pointer
        flat         // translucent inner circle in shades of the track colour
    };

    struct KnobStyle
    {
        KnobShape shape;
        Face face;
        bool pointerOnlyWhenEnabled;
    };

    struct KnobState
    {
        KnobGeometryCache& cache;
        juce::DropShadow* shadow;
    };

    void drawKnob (juce::Graphics& g, KnobState state, const KnobStyle& style, const Rotary& r, juce::Slider& slider)
    {
        auto& cache = state.cache;
        // Every step below reads its geometry from the cache, so this update must come before any
        // drawing.
        cache.update (style.shape, r.x, r.y, r.width, r.height, slider);

        const KnobColours c (slider);
        const auto hovered = isHovered (slider);
        const auto flat = style.face == Face::flat;
        const auto bipolar = style.shape.bipolar;
        const auto arcThickness = style.shape.backgroundArcThickness * (float) r.width;
        // Hovering wins. Otherwise flat looks use the track colour at half alpha and parameter
        // looks use the text colour; the legends reuse this colour, darkened.
        const auto titleColour = hovered ? c.track : (flat ? c.track.withAlpha ((juce::uint8) 0x7F) : c.text);

        if (hovered)
        {
            g.setColour (flat ? c.track.withAlpha ((juce::uint8) 0x3A) : c.highlight);
            ClafDrawing::strokeOutline (g, cache.bracketPath, cache.bracketThickness);
        }

        g.setColour (flat ? c.track.darker (0.8f).withAlpha ((juce::uint8) 0x7F) : c.outline.brighter (0.3f));
        g.fillPath (cache.footPath);
        g.setColour (flat ? c.track.darker (0.6f).withAlpha ((juce::uint8) 0x59) : c.outline);
        g.fillPath (cache.arcPath);

        if (bipolar)
        {
            fillBipolarArc (g, cache, r, arcThickness, c.track);
            fillMarker (g, cache, r, c.track);
        }
        else
        {
            fillArc (g, cache, r.startAngle, r.angle(), arcThickness, c.track.brighter (0.15f));
        }

        // Only parameter faces reach drawDisc, which is why the flat looks may pass a null shadow:
        // it is never dereferenced for them.
        if (! flat)
            drawDisc (g, cache, *state.shadow, juce::Colour (0xFF373737));

        if (bipolar)
            drawLegends (g, cache, slider.getName(), titleColour.darker (0.4f));

        // Only the unipolar parameter look sets pointerOnlyWhenEnabled; the flat looks draw the
        // inner circle in every state.
        if (flat)
            drawInnerCircle (g, cache, c.track);
        else if (slider.isEnabled() || ! style.pointerOnlyWhenEnabled)
            drawPointer (g, cache, r.angle(), c.track);

        drawTitle (g, slider.getName(), cache.nameArea, 0.999f, titleColour);
    }

    const KnobStyle parameterUni { parameterKnobShape (0.065f, false), Face::parameter, true };
    const KnobStyle parameterBi { parameterKnobShape (0.088f, true), Face::parameter, false };
    const KnobStyle flatUni { flatKnobShape (false), Face::flat, false };
    const KnobStyle flatBi { flatKnobShape (true), Face::flat, false };
}

//==============================================================================
void Tavrel_CLAF_DelayPanelParamKnob_UniType::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                float position, float start, float end, juce::Slider& slider)
{
    // Each look passes its own cache, so two looks never overwrite each other's geometry.
    drawKnob (g, { cache, &knobShadow }, parameterUni, { x, y, width, height, position, start, end }, slider);
}

void Tavrel_CLAF_DelayPanelParamKnob_BiType::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                               float position, float start, float end, juce::Slider& slider)
{
    drawKnob (g, { cache, &knobShadow }, parameterBi, { x, y, width, height, position, start, end }, slider);
}

void Tavrel_DelayPanelFlatKnobUni::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                     float position, float start, float end, juce::Slider& slider)
{
    drawKnob (g, { cache, nullptr }, flatUni, { x, y, width, height, position, start, end }, slider);
}

void Tavrel_DelayPanelFlatKnobBi::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float position, float start, float end, juce::Slider& slider)
{
    drawKnob (g, { cache, nullptr }, flatBi, { x, y, width, height, position, start, end }, slider);
}

//==============================================================================
Tavrel_CLAF_VowelKnob::Tavrel_CLAF_VowelKnob()
    : vowelNames ({ "aaa", "eee", "ooo", "iii", "uuu" })
{
}

void Tavrel_CLAF_VowelKnob::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float position, float start, float end, juce::Slider& slider)
{
    // The vowel area is recomputed only when update returns true. It is a box the size of the
    // inner disc, centred on centreX with its top at 0.346 of the slider height; a 40-pixel disc
    // around centreX 50 gives x = 30.
    if (cache.update (vowelKnobShape, x, y, width, height, slider))
    {
        const auto w = juce::roundToInt (cache.discInner2.getWidth());
        const auto h = juce::roundToInt (cache.discInner2.getHeight());
        vowelArea = { truncated (cache.centreX) - w / 2, truncated (0.346f * (float) slider.getHeight()), w, h };
    }

    const KnobColours c (slider);
    const auto hovered = isHovered (slider);
    const Rotary r { x, y, width, height, position, start, end };

    if (hovered)
    {
        g.setColour (c.highlight);
        // Here the hover mark is a frame around the whole slider, not the cached corner brackets.
        ClafDrawing::drawFrame (g, slider.getLocalBounds().toFloat());
    }

    g.setColour (c.outline.brighter (0.3f));
    g.fillPath (cache.footPath);
    g.setColour (c.outline);
    g.fillPath (cache.arcPath);

    juce::Path value;
    // The value is a pie segment from the range start to the current angle, hollowed to the
    // shape's inner proportion of 0.87.
    value.addPieSegment (cache.ringBox, r.startAngle, r.angle(), vowelKnobShape.backgroundRingInner);
    value.closeSubPath();
    g.setColour (c.track);
    g.fillPath (value);

    drawDisc (g, cache, knobShadow, juce::Colour (0xFF303030));

    // Values outside the five names (below -0.5 or from 4.5 up) show no vowel.
    const auto index = std::round (slider.getValue());

    // std::round sends halves away from zero, so 2.4 shows "ooo" and 2.5 shows "iii".
    if (index >= 0.0 && index < (double) vowelNames.size())
    {
        g.setColour (juce::Colour (0x988FF0DC));
        g.setFont (ClafDrawing::font ("Robot Bold", (float) truncated (0.49f * (float) vowelArea.getHeight())));
        ClafDrawing::drawLine (g, vowelNames[(int) index], vowelArea);
    }

    drawTitle (g, slider.getName(), cache.nameArea, 0.995f, hovered ? c.track : c.text);
}
