/*
 * Builds a radio tab from a Setup, with its buttons and a hidden slider bound to the parameter,
 * and runs two one-way paths between them. A click sets the slider asynchronously, and the
 * slider's attachment writes the parameter. A slider change only schedules a refresh, which lights
 * the matching button. currentIndex records the index shown, and each path stops when the index is
 * unchanged, so neither path repeats the other's work.
 */
#include "gui/framework/Tavrel_ChoiceTab.h"

#include <cmath>

Tavrel_ChoiceTab::~Tavrel_ChoiceTab()
{
    // Any queued refresh is cancelled here, while the tab's buttons still exist.
    cancelPendingUpdate();
}

void Tavrel_ChoiceTab::build (juce::AudioProcessorValueTreeState& state, const Setup& setup)
{
    recogniseBy = setup.recogniseBy;
    valuesReversed = setup.valuesReversed;

    for (const auto& spec : setup.buttons)
        addButton (spec, setup);

    // The slider already has its listener when it is bound, so the attachment's initial show
    // queues a refresh. selectInitialIndex then sets currentIndex, and that refresh finds nothing
    // new to do.
    setUpSlider (setup);
    choiceAttachment = ParameterBinding::bindSlider (state, setup.parameterID, choiceSlider);
    selectInitialIndex();
    setOpaque (true);
}

void Tavrel_ChoiceTab::addButton (const ChoiceButton& spec, const Setup& setup)
{
    auto* button = tabButtons.add (std::make_unique<juce::TextButton> (spec.text));
    button->setName (spec.componentName);
    button->setComponentID (spec.componentId);
    button->setConnectedEdges (spec.connectedEdges);

    if (! setup.buttonsTakeMouseClicks)
        button->setInterceptsMouseClicks (false, false);

    if (setup.tabListensToButtons)
        button->addListener (this);

    button->setRadioGroupId (setup.radioGroup);
    button->setLookAndFeel (setup.buttonLook);
    button->setClickingTogglesState (true);
    // Every button starts off; selectInitialIndex turns on only the slider's button.
    button->setToggleState (false, juce::dontSendNotification);

    if (setup.owner != nullptr)
        button->addListener (setup.owner);

    setButtonColours (*button, setup.buttonColours);
    addAndMakeVisible (button);

    // For a button recognised by text with an empty key, the key is the button's text, for example
    // "Pre".
    keys.add (spec.key.isNotEmpty() ? spec.key : recognisedProperty (*button, setup.recogniseBy));
}

void Tavrel_ChoiceTab::setUpSlider (const Setup& setup)
{
    choiceSlider.setName (setup.sliderName);

    if (! setup.sliderTakesMouseClicks)
        choiceSlider.setInterceptsMouseClicks (false, false);

    choiceSlider.addListener (setup.sliderListener != nullptr ? setup.sliderListener : this);
    choiceSlider.setLookAndFeel (&ctrlSliderLook);
    choiceSlider.setSliderStyle (setup.sliderStyle);
    choiceSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    addAndMakeVisible (choiceSlider);
}

void Tavrel_ChoiceTab::selectInitialIndex()
{
    // An index of -1 or one past the last button lights nothing, because OwnedArray's operator[]
    // yields null outside its range.
    currentIndex = indexOfValue (choiceSlider.getValue());

    if (auto* button = tabButtons[currentIndex])
        button->setToggleState (true, juce::dontSendNotification);
}

double Tavrel_ChoiceTab::valueOfIndex (int index) const noexcept
{
    // With three buttons reversed, index 0 stands for value 2 and index 2 for value 0.
    return valuesReversed ? (double) (tabButtons.size() - 1 - index) : (double) index;
}

int Tavrel_ChoiceTab::indexOfValue (double value) const noexcept
{
    // Truncated toward zero, as the slider's value is read everywhere; a value no index can
    // stand for gives -1.
    if (! (std::abs (value) < 1.0e6))
        return -1;

    const auto truncated = (int) value;
    return valuesReversed ? tabButtons.size() - 1 - truncated : truncated;
}

juce::String Tavrel_ChoiceTab::recognisedProperty (const juce::Button& button, RecogniseBy by)
{
    switch (by)
    {
        case RecogniseBy::componentName: return button.getName();
        case RecogniseBy::componentId:   return button.getComponentID();
        case RecogniseBy::text:          break;
    }

    return button.getButtonText();
}

int Tavrel_ChoiceTab::indexOfButton (const juce::Button& button) const
{
    const auto property = recognisedProperty (button, recogniseBy);
    // A button whose recognised property is empty names no index, even if an empty key was stored
    // for it.
    return property.isEmpty() ? -1 : keys.indexOf (property);
}

void Tavrel_ChoiceTab::buttonClicked (juce::Button* button)
{
    // The radio group reports the button it switches off just before the clicked one; taking
    // that report as a choice would write the old index back (a tab whose clicked button names
    // no index would keep it).
    if (! button->getToggleState())
        return;

    const auto index = indexOfButton (*button);

    if (index < 0 || index == currentIndex)
        return;

    currentIndex = index;
    // The asynchronous write lets the attachment forward the value after this handler returns. The
    // refresh it queues then finds index == currentIndex and stops.
    choiceSlider.setValue (valueOfIndex (index), juce::sendNotificationAsync);
}

void Tavrel_ChoiceTab::sliderValueChanged (juce::Slider*)
{
    // Any burst of slider changes before the refresh runs is handled by a single refresh.
    triggerAsyncUpdate();
}

void Tavrel_ChoiceTab::handleAsyncUpdate()
{
    const auto index = indexOfValue (choiceSlider.getValue());

    if (index < 0 || index == currentIndex || index >= tabButtons.size())
        return;

    currentIndex = index;
    // The reports that lightButton causes come back to buttonClicked, which finds index ==
    // currentIndex and writes nothing to the slider.
    lightButton (index);
}

// What a click from code does, without its 100 ms of the pressed look.
void Tavrel_ChoiceTab::lightButton (int index)
{
    if (auto* button = tabButtons[index]; button != nullptr && button->isEnabled())
        button->setToggleState (true, juce::sendNotification);
}
