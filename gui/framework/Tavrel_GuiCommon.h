#pragma once

#include "gui/framework/Tavrel_PopupSlider.h"
#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"
#include "gui/lookandfeel/FlatButtonLooks.h"
#include "gui/lookandfeel/IconButtonLooks.h"
#include "gui/lookandfeel/LabelLooks.h"
#include "gui/lookandfeel/LinearSliderLooks.h"
#include "gui/lookandfeel/ParameterKnobLooks.h"
#include "gui/lookandfeel/SmallKnobLooks.h"
#include "gui/lookandfeel/SwitchButtonLooks.h"

#include <array>
#include <optional>

/** The base of every panel, tab bar and switch of the editor.

    A component that draws and lays out nothing itself, with an asynchronous updater for deferred
    display refreshes and empty handlers for the slider, button, combo-box and value listener
    roles, so a panel listens to its own controls and overrides only what it needs. Every panel
    object owns one object of each control look-and-feel class and a copy of the colour palette,
    and hands its own looks to the controls it owns; nothing is shared between panels, so the
    geometry a knob look caches belongs to one panel. The set-up routines below are the shared
    steps every panel performs on its knobs and toggle buttons.
*/
class Tavrel_GuiCommon : public juce::Component,
                         public juce::AsyncUpdater,
                         public juce::Timer,
                         public juce::Slider::Listener,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Value::Listener
{
public:
    /** A knob whose neutral point is the middle of its travel: a drag that ends strictly between
        0.48 and 0.52 (their single-precision values) lands on exactly 0.5. Values set by the
        host, an attachment or a double-click are not caught.
    */
    class CenterSnapSlider : public Tavrel_PopupSlider
    {
    public:
        double snapValue (double attemptedValue, DragMode dragMode) override;

        static constexpr double snapLow = (double) 0.48f, snapHigh = (double) 0.52f;
    };

    // The four slider colours the knob looks draw with.
    struct KnobColours
    {
        juce::Colour outline;   // juce::Slider::textBoxOutlineColourId
        juce::Colour track;     // juce::Slider::trackColourId
        juce::Colour text;      // juce::Slider::textBoxTextColourId
        juce::Colour highlight; // juce::Slider::textBoxHighlightColourId
    };

    // The four text-button colours, in the order the panels set them.
    struct ButtonColours
    {
        juce::Colour on;      // juce::TextButton::buttonOnColourId
        juce::Colour off;     // juce::TextButton::buttonColourId
        juce::Colour textOn;  // juce::TextButton::textColourOnId
        juce::Colour textOff; // juce::TextButton::textColourOffId
    };

    // The six slider colours the linear-slider looks draw with.
    struct SliderColours
    {
        juce::Colour background; // juce::Slider::backgroundColourId
        juce::Colour outline;    // juce::Slider::textBoxOutlineColourId
        juce::Colour track;      // juce::Slider::trackColourId
        juce::Colour thumb;      // juce::Slider::thumbColourId
        juce::Colour text;       // juce::Slider::textBoxTextColourId
        juce::Colour highlight;  // juce::Slider::textBoxHighlightColourId
    };

    static constexpr int paletteSize = 37;

    Tavrel_GuiCommon();
    ~Tavrel_GuiCommon() override;

    void timerCallback() override {}
    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}
    void valueChanged (juce::Value&) override {}
    void handleAsyncUpdate() override {}

    /** The component and every one inside it leave the keyboard to the host: none takes the
        keyboard focus, from a click or otherwise, so no key switches a control and every key the
        editor does not use goes on up to the host. Dialogs opened later keep their keys. */
    static void leaveKeysToHost (juce::Component& root);

    static void setKnobColours (juce::Slider& knob, const KnobColours& colours);
    static void setButtonColours (juce::Button& button, const ButtonColours& colours);

    float headerHeightRatio = 0.18f;

    Tavrel_PanelSectionLabel panelSectionLabelLook;
    VekCLAF_CtrlSlider ctrlSliderLook;
    Tavrel_CLAF_DelayModeTabLabel delayModeTabLabelLook;
    Tavrel_CLAF_DelayPanelParamKnob_UniType delayPanelParamKnobUniTypeLook;
    Tavrel_CLAF_DelayPanelParamKnob_BiType delayPanelParamKnobBiTypeLook;
    Tavrel_CLAF_ModKnob_Bi modKnobBiLook;
    Tavrel_CLAF_FlatKnob_Uni flatKnobUniLook;
    Tavrel_FilterModeButton filterModeButtonLook;
    Tavrel_CLAF_DelayPanelButton delayPanelButtonLook;
    VekCLAF_OnOffButton onOffButtonLook;
    VekCLAF_FlatMenu flatMenuLook;
    VekCLAF_ArrowButton arrowButtonLook;
    VekCLAF_RndRstButton rndRstButtonLook;
    VekCLAF_LfoWaveButton lfoWaveButtonLook;
    VekCLAF_SvfMorphSlider svfMorphSliderLook;
    Tavrel_CLAF_PanLocationButton panLocationButtonLook;
    VekCLAF_FlatSlider flatSliderLook;
    VekCLAF_NumbBoxSlider numbBoxSliderLook;
    VekCLAF_StepLedLabel stepLedLabelLook;
    VekCLAF_GridButton gridButtonLook;
    VekCLAF_TimeDispLabel timeDispLabelLook;
    VekCLAF_FlatMenu2 flatMenu2Look;
    VekCLAF_TapOnOffButton tapOnOffButtonLook;
    VekCLAF_RndRstButton2 rndRstButton2Look;
    VekCLAF_TimeMulButton timeMulButtonLook;
    VekCLAF_FreezeButton freezeButtonLook;
    VekCLAF_FreezeRevButton freezeRevButtonLook;
    VekCLAF_PMDelay_TimeDispLabel pmDelayTimeDispLabelLook;
    VekCLAF_PanSlider panSliderLook;
    Tavrel_CLAF_VowelKnob vowelKnobLook;
    VekCLAF_VowelButton vowelButtonLook;
    Tavrel_CLAF_SmoothSlider smoothSliderLook;
    Tavrel_CLAF_DelayModeButton delayModeButtonLook;
    Tavrel_CLAF_PlusMinusButton plusMinusButtonLook;
    Tavrel_CLAF_FxFuncOnOffButton fxFuncOnOffButtonLook;
    Tavrel_FxPrePostButton fxPrePostButtonLook;
    Tavrel_DelayPanelFlatKnobUni delayPanelFlatKnobUniLook;
    Tavrel_DelayPanelFlatKnobBi delayPanelFlatKnobBiLook;
    Tavrel_CLAF_FlatButton flatButtonLook;
    Tavrel_CLAF_FilterModeButton2 filterModeButton2Look;
    Tavrel_CLAF_MenuButton menuButtonLook;
    VekCLAF_CompareButton compareButtonLook;
    VekCALF_CompareCopyButton compareCopyButtonLook;
    VekCLAF_UndoRedoButton undoRedoButtonLook;
    Tavrel_DuckerSourceInOutButton duckerSourceInOutButtonLook;
    VekCLAF_NormalLabel normalLabelLook;
    Tavrel_CLAF_LofiPrePostButton lofiPrePostButtonLook;
    VekCLAF_LockButton lockButtonLook;

    std::array<juce::Colour, paletteSize> colourPalette;

    float knobHeightRatio = 1.3f;

protected:
    /** A rotary knob without a text box, on the knobs' arc, stopping at its ends, with the look,
        the double-click value (if any) and the colours; then a visible child of this panel. */
    void setupPlainKnob (juce::Slider& knob, const juce::String& name, juce::LookAndFeel& look,
                         std::optional<double> doubleClickValue, const KnobColours& colours);

    /** The standard knob set-up: a plain knob that shows its value in a popup inside this panel
        while it is dragged (not on hover), in the given display kind. */
    void setupKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind, juce::LookAndFeel& look,
                    std::optional<double> doubleClickValue, const KnobColours& colours);

    /** A modulation-amount knob: no popup, no display kind, the modulation arc, double-click 0.5. */
    void setupModKnob (juce::Slider& knob, const juce::String& name, juce::LookAndFeel& look, const KnobColours& colours);

    /** A horizontal slider without a text box or popup, with its look, double-click value and
        colours; then a visible child of this panel. The framework keeps a linear slider's
        position inside its range, so it stops at its ends as the knobs do. */
    void setupLinearSlider (juce::Slider& slider, const juce::String& name, juce::LookAndFeel& look,
                            double doubleClickValue, const SliderColours& colours);

    /** A text button that toggles on click, with its text, look and colours, the listener (if
        any), made a visible child of this panel. */
    void setupToggleButton (juce::Button& button, const juce::String& text, juce::LookAndFeel& look,
                            const ButtonColours& colours, juce::Button::Listener* listener = nullptr);

private:
    void setupRotary (juce::Slider& knob, const juce::String& name, juce::LookAndFeel& look, float arcStart, float arcEnd,
                      std::optional<double> doubleClickValue, const KnobColours& colours);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_GuiCommon)
};
