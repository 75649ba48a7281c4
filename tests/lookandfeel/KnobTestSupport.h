/*
 * Gives knob-look tests a rotary slider with fixed colours and no text box, plus helpers to paint
 * it and probe single pixels. Knob owns the slider and passes it straight to a look's
 * drawRotarySlider without attaching the look to it. The result is caught in an image the size of
 * the slider by LookTest::render. pixelAt turns a radius and an angle into a pixel, so a test can
 * check colours along an arc with pixelIs.
 */
#pragma once

#include "LookTestSupport.h"

// A rotary slider with the four colours the knob looks read, painted through a look directly.
namespace KnobTest
{
    constexpr float pi = juce::MathConstants<float>::pi;

    const juce::Colour outline (0xFF2060A0), track (0xFF30C0A0), text (0xFFE0E0E0), highlight (0xFFFF8000);

    struct Knob
    {
        Knob (int w, int h, const juce::String& name)
        {
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider.setName (name);
            slider.setSize (w, h);
            slider.setColour (juce::Slider::textBoxOutlineColourId, outline);
            slider.setColour (juce::Slider::trackColourId, track);
            slider.setColour (juce::Slider::textBoxTextColourId, text);
            slider.setColour (juce::Slider::textBoxHighlightColourId, highlight);
            slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF101418));
        }

        // Paints over the whole slider. The default angles run from 1.3 pi to 2.7 pi, a sweep of
        // 1.4 pi.
        juce::Image paint (juce::LookAndFeel& look, float position, float start = 1.3f * pi, float end = 2.7f * pi,
                           juce::Colour background = {})
        {
            return paintAt (look, 0, 0, slider.getWidth(), slider.getHeight(), position, start, end, background);
        }

        juce::Image paintAt (juce::LookAndFeel& look, int x, int y, int width, int height, float position,
                             float start = 1.3f * pi, float end = 2.7f * pi, juce::Colour background = {})
        {
            // The image is always the slider's full size, however small the drawing rectangle
            // given by x, y, width and height is.
            return LookTest::render (slider.getWidth(), slider.getHeight(), [&] (juce::Graphics& g) {
                look.drawRotarySlider (g, x, y, width, height, position, start, end, slider);
            }, background);
        }

        juce::Slider slider;
    };

    // The pixel whose square holds the point at the given radius and angle (clockwise from 12).
    inline juce::Point<int> pixelAt (float cx, float cy, float radius, float angle)
    {
        // Flooring rather than truncating keeps points left of or above zero in the right pixel:
        // -0.5 gives -1, where truncation would give 0. At centre (20, 20), radius 10 and angle 0,
        // the point is (20, 10).
        return { (int) std::floor (cx + radius * std::sin (angle)), (int) std::floor (cy - radius * std::cos (angle)) };
    }

    inline ::testing::AssertionResult pixelIs (const juce::Image& image, juce::Point<int> p, juce::Colour expected, int tolerance = 0)
    {
        return LookTest::pixelIs (image, p.x, p.y, expected, tolerance);
    }
}
