/*
 * Fills each panel's colour palette, snaps centre knobs to 0.5 and applies the shared set-up steps
 * to sliders and buttons. The constructor copies the fixed table into colourPalette, so the
 * palette is ready before any derived constructor reads it. The knob routines all end in
 * setupRotary, which sets the slider's colours through setKnobColours. Toggle buttons get theirs
 * through setButtonColours. Each set-up routine ends with addAndMakeVisible, so a control becomes
 * a child of the panel that set it up. leaveKeysToHost walks a component tree once and changes
 * only the components present at the time of the call.
 */
#include "gui/framework/Tavrel_GuiCommon.h"

#include <algorithm>

namespace
{
    // Palette entries 0 to 35; entry 36 follows them.
    constexpr juce::uint32 basePalette[] = {
        0xFF1D1D1D, 0xFF159D82, 0xFF2F2F2F, 0xFF414141, 0xFFD5D5D5, 0xFF323232, 0xFF0F0F0F, 0xFF303030, 0xFF2C2C2C,
        0xFFDFDFDF, 0x3762EACE, 0x1B35E3C1, 0xFF35E3C1, 0xC035E3C1, 0xFF121212, 0xFF292929, 0xFFA2A2A2, 0xFF454545,
        0xFF303030, 0xFF404040, 0xFF62EACE, 0xFF565656, 0xFFD5D5D5, 0xFF434343, 0xFF3F3F3F, 0xFF22FFD9, 0xFF22FFD9,
        0xFFDDDDDD, 0xFFDDDDDD, 0xFF535353, 0xFF181818, 0xFF62EACE, 0xFF474747, 0xFF252525, 0xFF78EDD5, 0xFF434343,
    };

    constexpr juce::uint32 lastPaletteEntry = 0xFF151515;

    // Changing the table's length without also changing paletteSize stops the build, so the copy
    // in the constructor can neither overrun colourPalette nor leave an entry unset.
    static_assert (std::size (basePalette) + 1 == Tavrel_GuiCommon::paletteSize);
}

double Tavrel_GuiCommon::CenterSnapSlider::snapValue (double attemptedValue, DragMode)
{
    // Both bounds are exclusive: an attempt of 0.49 becomes 0.5, while 0.47 or 0.53 pass through
    // unchanged.
    return (attemptedValue > snapLow && attemptedValue < snapHigh) ? 0.5 : attemptedValue;
}

Tavrel_GuiCommon::Tavrel_GuiCommon()
{
    // Copies the 36 table entries into positions 0 to 35; the next line fills position 36, the
    // last.
    std::transform (std::begin (basePalette), std::end (basePalette), colourPalette.begin(),
                    [] (juce::uint32 argb) { return juce::Colour (argb); });
    colourPalette.back() = juce::Colour (lastPaletteEntry);
}

Tavrel_GuiCommon::~Tavrel_GuiCommon() = default;

void Tavrel_GuiCommon::leaveKeysToHost (juce::Component& root)
{
    // The framework's buttons take the focus on a click and click again on Return.
    root.setWantsKeyboardFocus (false);
    // Both flags are cleared, so a component neither asks for the keyboard focus nor takes it when
    // clicked.
    root.setMouseClickGrabsKeyboardFocus (false);

    // The recursion reaches every descendant, not just the direct children.
    for (auto* child : root.getChildren())
        leaveKeysToHost (*child);
}

void Tavrel_GuiCommon::setKnobColours (juce::Slider& knob, const KnobColours& colours)
{
    knob.setColour (juce::Slider::textBoxOutlineColourId, colours.outline);
    knob.setColour (juce::Slider::trackColourId, colours.track);
    knob.setColour (juce::Slider::textBoxTextColourId, colours.text);
    knob.setColour (juce::Slider::textBoxHighlightColourId, colours.highlight);
}

void Tavrel_GuiCommon::setButtonColours (juce::Button& button, const ButtonColours& colours)
{
    button.setColour (juce::TextButton::buttonOnColourId, colours.on);
    button.setColour (juce::TextButton::buttonColourId, colours.off);
    button.setColour (juce::TextButton::textColourOnId, colours.textOn);
    button.setColour (juce::TextButton::textColourOffId, colours.textOff);
}

void Tavrel_GuiCommon::setupPlainKnob (juce::Slider& knob, const juce::String& name, juce::LookAndFeel& look,
                                       std::optional<double> doubleClickValue, const KnobColours& colours)
{
    // Every plain knob gets the main arc from Tavrel_PopupSlider's constants.
    setupRotary (knob, name, look, Tavrel_PopupSlider::arcStart, Tavrel_PopupSlider::arcEnd, doubleClickValue, colours);
}

void Tavrel_GuiCommon::setupKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind, juce::LookAndFeel& look,
                                  std::optional<double> doubleClickValue, const KnobColours& colours)
{
    // The popup shows on drag, not on hover, inside this panel; the 2000 ms hover timeout has no
    // effect while hover is off.
    knob.setPopupDisplayEnabled (true, false, this, 2000);
    // displayKind chooses the text that getTextFromValue builds for the popup.
    knob.displayKind = displayKind;
    setupPlainKnob (knob, name, look, doubleClickValue, colours);
}

void Tavrel_GuiCommon::setupModKnob (juce::Slider& knob, const juce::String& name, juce::LookAndFeel& look,
                                     const KnobColours& colours)
{
    // Mod knobs use their own arc and always reset to 0.5 on double-click.
    setupRotary (knob, name, look, Tavrel_PopupSlider::modArcStart, Tavrel_PopupSlider::modArcEnd, 0.5, colours);
}

void Tavrel_GuiCommon::setupLinearSlider (juce::Slider& slider, const juce::String& name, juce::LookAndFeel& look,
                                          double doubleClickValue, const SliderColours& colours)
{
    slider.setName (name);
    slider.setLookAndFeel (&look);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The 20 by 20 box size has no effect while the style is NoTextBox.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    // Unlike the rotary knobs, a linear slider always gets a double-click reset.
    slider.setDoubleClickReturnValue (true, doubleClickValue);
    slider.setColour (juce::Slider::backgroundColourId, colours.background);
    slider.setColour (juce::Slider::textBoxOutlineColourId, colours.outline);
    slider.setColour (juce::Slider::trackColourId, colours.track);
    slider.setColour (juce::Slider::thumbColourId, colours.thumb);
    slider.setColour (juce::Slider::textBoxTextColourId, colours.text);
    slider.setColour (juce::Slider::textBoxHighlightColourId, colours.highlight);
    addAndMakeVisible (slider);
}

void Tavrel_GuiCommon::setupToggleButton (juce::Button& button, const juce::String& text, juce::LookAndFeel& look,
                                          const ButtonColours& colours, juce::Button::Listener* listener)
{
    button.setButtonText (text);
    button.setLookAndFeel (&look);
    // A click toggles the button's state, so a listener reads the new state through
    // getToggleState.
    button.setClickingTogglesState (true);

    // With a null listener, which is the default, the button gets no listener here.
    if (listener != nullptr)
        button.addListener (listener);

    setButtonColours (button, colours);
    addAndMakeVisible (button);
}

void Tavrel_GuiCommon::setupRotary (juce::Slider& knob, const juce::String& name, juce::LookAndFeel& look,
                                    float arcStart, float arcEnd, std::optional<double> doubleClickValue,
                                    const KnobColours& colours)
{
    knob.setName (name);
    knob.setLookAndFeel (&look);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    // Stopping at the ends: otherwise the framework wraps the position, and a click on a knob at
    // its top end, or a drag or wheel step past an end, jumps to the other end.
    knob.setRotaryParameters (arcStart, arcEnd, true);

    // An empty optional leaves the slider's double-click setting as it was.
    if (doubleClickValue.has_value())
        knob.setDoubleClickReturnValue (true, *doubleClickValue);

    setKnobColours (knob, colours);
    addAndMakeVisible (knob);
}
