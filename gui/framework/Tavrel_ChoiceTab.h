#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/Tavrel_GuiCommon.h"

#include <vector>

/** A group of radio text buttons that edits one choice parameter (values 0 to N-1).

    The parameter is bound to a hidden slider, not to the buttons. A click on a button sets the
    slider to the button's value, and the slider's attachment writes the parameter; a change
    from the parameter side (host, state load, snapshot, undo) moves the slider, and the tab then
    lights the matching button asynchronously, with the reports a click gives, so the radio group
    switches the others off. Both directions end in asynchronous steps, so a click never
    re-enters the handler that caused it. A button lit from the parameter side never looks
    pressed: that look is the user's.

    A tab class describes itself in a Setup (its buttons, how a clicked button is recognised,
    radio group, look, colours, hidden slider and parameter) and calls build() from its
    constructor; it lays out and paints itself. Tabs that handle clicks or refreshes their own
    way override buttonClicked or handleAsyncUpdate.
*/
class Tavrel_ChoiceTab : public Tavrel_GuiCommon
{
public:
    // Which property of a clicked button names its index.
    enum class RecogniseBy
    {
        text,
        componentName,
        componentId
    };

    struct ChoiceButton
    {
        juce::String text;
        int connectedEdges = 0;
        juce::String componentName = {};
        juce::String componentId = {};
        juce::String key = {}; // what the recognised property must equal; empty: that property's own value here
    };

    struct Setup
    {
        juce::String parameterID;
        std::vector<ChoiceButton> buttons; // in index order
        RecogniseBy recogniseBy = RecogniseBy::text;
        int radioGroup = 0;
        juce::LookAndFeel* buttonLook = nullptr; // one of the tab's own looks
        ButtonColours buttonColours;
        bool buttonsTakeMouseClicks = true;
        bool tabListensToButtons = true;
        juce::Button::Listener* owner = nullptr; // also hears every click, after the tab

        juce::String sliderName;
        juce::Slider::SliderStyle sliderStyle = juce::Slider::LinearHorizontal;
        bool sliderTakesMouseClicks = true;
        juce::Slider::Listener* sliderListener = nullptr; // null: the tab itself
        bool valuesReversed = false;                      // button i selects the value N-1-i
    };

    ~Tavrel_ChoiceTab() override;

    /** The index currently shown as selected. */
    int getCurrentIndex() const noexcept { return currentIndex; }

    /** The slider value a button index stands for, and the index a slider value shows (-1 for
        a value that no index stands for). */
    double valueOfIndex (int index) const noexcept;
    int indexOfValue (double value) const noexcept;

    /** The index named by a clicked button, or -1. */
    int indexOfButton (const juce::Button& button) const;

    juce::OwnedArray<juce::TextButton> tabButtons;
    juce::Slider choiceSlider;
    std::unique_ptr<ParameterBinding::SliderAttachment> choiceAttachment;

protected:
    Tavrel_ChoiceTab() = default;

    /** Builds the buttons, the hidden slider and its binding, and selects the slider's index. */
    void build (juce::AudioProcessorValueTreeState& state, const Setup& setup);

    /** A click: the clicked button's index, when it is new, goes to the slider (asynchronously);
        the report of a button the radio group switched off is no choice. */
    void buttonClicked (juce::Button* button) override;

    /** A slider change: one refresh for any burst of changes. */
    void sliderValueChanged (juce::Slider*) override;

    /** The refresh: lights the button of the slider's index when it is not the one shown. */
    void handleAsyncUpdate() override;

    /** Turns an index's button on, with the reports a click gives (the radio group switches the
        others off), but not pressed; a disabled button, or an index with none, is left alone. */
    void lightButton (int index);

    int currentIndex = 0;

private:
    void addButton (const ChoiceButton& spec, const Setup& setup);
    void setUpSlider (const Setup& setup);
    void selectInitialIndex();
    static juce::String recognisedProperty (const juce::Button& button, RecogniseBy by);

    juce::StringArray keys;
    RecogniseBy recogniseBy = RecogniseBy::text;
    bool valuesReversed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_ChoiceTab)
};
