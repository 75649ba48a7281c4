/*
 * Builds the output section: the Dry and Wet knobs, four modulation knobs that are bound but not
 * placed, the Limit and Bypass switches, the lock toggle and the level meter fed from two values.
 * Every control except the lock toggle is bound to a parameter; the toggle only reports its clicks
 * to the listener it is given. resized places everything in three steps, each working from the
 * panel's width and height.
 */
#include "gui/panels/Tavrel_OutputPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_OutputPanel::Tavrel_OutputPanel (juce::AudioProcessorValueTreeState& state, juce::Button::Listener* lockListener,
                                        juce::Value meterLeft, juce::Value meterRight, bool outputLocked)
{
    const KnobColours levelColours { colourPalette[35], juce::Colour (0xFF22FFD9u), colourPalette[22], colourPalette[21] };
    // Dry shows the per cent of its gain as Wet does: the engine gives both one curve.
    setupKnob (dryKnob, "Dry", 32, delayPanelParamKnobUniTypeLook, 1.0, levelColours);
    setupKnob (wetKnob, "Wet", 32, delayPanelParamKnobUniTypeLook, 0.5, levelColours);

    const KnobColours modColours { colourPalette[23], juce::Colour (0xFFE5E5E5u), colourPalette[27], colourPalette[29] };
    setupModKnob (dryModKnob1, "1", modKnobBiLook, modColours);
    setupModKnob (dryModKnob2, "2", modKnobBiLook, modColours);
    setupModKnob (wetModKnob1, "1", modKnobBiLook, modColours);
    setupModKnob (wetModKnob2, "2", modKnobBiLook, modColours);

    dryAttachment = ParameterBinding::bindSlider (state, "output_dry", dryKnob);
    wetAttachment = ParameterBinding::bindSlider (state, "output_wet", wetKnob);
    dryMod1Attachment = ParameterBinding::bindSlider (state, "output_drymod1", dryModKnob1);
    dryMod2Attachment = ParameterBinding::bindSlider (state, "output_drymod2", dryModKnob2);
    wetMod1Attachment = ParameterBinding::bindSlider (state, "output_wetmod1", wetModKnob1);
    wetMod2Attachment = ParameterBinding::bindSlider (state, "output_wetmod2", wetModKnob2);

    const ButtonColours switchColours { colourPalette[36], colourPalette[2], juce::Colour (0xFF35E3C1u), juce::Colour (0xFF575757u) };
    setupToggleButton (limitButton, "Limit", flatButtonLook, switchColours);
    setupToggleButton (bypassButton, "Bypass", flatButtonLook, switchColours);

    // Opening the editor reports nothing: the toggle takes the lock's state silently.
    lockButton.setComponentID ("outLock");
    setupToggleButton (lockButton, {}, lockButtonLook,
                       { juce::Colour (0xFFDDDDDDu), juce::Colour (0xFF121212u), juce::Colour (0xFFDDDDDDu), juce::Colour (0xFF121212u) },
                       lockListener);
    lockButton.setToggleState (outputLocked, juce::dontSendNotification);

    limitAttachment = ParameterBinding::bindButton (state, "output_limit", limitButton);
    bypassAttachment = ParameterBinding::bindButton (state, "output_bypass", bypassButton);

    addAndMakeVisible (levelMeter);
    // A juce::Value passed by value still refers to the same underlying value, so the meter
    // follows whatever the given sources hold.
    levelMeter.setMeterSources (meterLeft, meterRight);

    setOpaque (true);
}

Tavrel_OutputPanel::~Tavrel_OutputPanel() = default;

void Tavrel_OutputPanel::paint (juce::Graphics& g)
{
    SectionHeader::paint (g, *this, "OUTPUT", headerStyle());
}

void Tavrel_OutputPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Each step uses only w and h and none reads another's results, so the order of these calls
    // does not matter.
    layoutLockToggle (w, h);
    layoutKnobs (w, h);
    layoutSwitchesAndMeter (w, h);
}

// A square centred in the top round(headerHeightRatio h) pixels.
void Tavrel_OutputPanel::layoutLockToggle (int w, int h)
{
    // If the band comes to 30 px at h = 300, each margin rounds to 11 and the side is 8; jmax
    // keeps a very small panel from getting a negative side.
    const auto band = roundOf (headerHeightRatio, h);
    const auto side = juce::jmax (band - 2 * roundOf (0.038f, h), 0);
    // The toggle's x is a fixed fraction of the width; only its vertical position is centred in
    // the band.
    lockButton.setBounds (roundOf (0.235f, w), band / 2 - side / 2, side, side);
}

void Tavrel_OutputPanel::layoutKnobs (int w, int h)
{
    const auto knobWidth = truncOf (0.2f, w);
    const auto knobHeight = truncOf (knobHeightRatio, knobWidth);
    // Only the top edge is clamped to the panel; the height still comes from the width alone.
    const auto y = juce::jmin (roundOf (0.32f, h), h);

    dryKnob.setBounds (roundOf (0.07f, w), y, knobWidth, knobHeight);
    // Wet's right edge sits at 93 % of the width, mirroring Dry's left edge at 7 %.
    wetKnob.setBounds (roundOf (0.93f, w) - knobWidth, y, knobWidth, knobHeight);
}

// "Limit" and "Bypass" stacked in the middle, the meter under them down to the bottom.
void Tavrel_OutputPanel::layoutSwitchesAndMeter (int w, int h)
{
    const auto width = roundOf (0.3f, w);
    const auto height = roundOf (0.175f, h);
    // The switches and the meter share this one centred column.
    const auto x = roundOf (0.5f, w) - width / 2;

    const auto limitY = roundOf (0.41f, h) - height / 2;
    // Bypass sits one switch height plus a gap of 5 % of the height below the top of Limit.
    const auto bypassY = limitY + height + roundOf (0.05f, h);
    limitButton.setBounds (x, limitY, width, height);
    bypassButton.setBounds (x, bypassY, width, height);

    const auto bottom = roundOf (0.999f, h);
    // The meter starts at least one pixel below Bypass and never below bottom, so its height is at
    // worst zero. For h = 400: height 70, limitY 129, bypassY 219, meterY 317 and meter height 83.
    const auto meterY = juce::jmin (bypassY + height + juce::jmax (roundOf (0.07f, h), 1), bottom);
    levelMeter.setBounds (x, meterY, width, bottom - meterY);
}
