#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** The time-range selector of a delay-mode panel: "Short", "Medium" and "Long" (or "S", "M" and
    "L" when compact), one row of radio buttons bound to the panel's time-range parameter.

    Every button carries the parameter ID as its component ID, and every click report of a
    button (a user's click, the report of the button the radio group switches off, and the click
    the tab makes after a parameter change) also reaches the owner, so the owner can refresh its
    delay-time display and tell several tabs apart. A button is recognised by its component name,
    so both kinds of text select alike. An ID the parameter state does not hold leaves the tab
    inert: its hidden slider runs from 0 to 1 and "Short" is selected.
*/
class DelayTimeTab : public Tavrel_ChoiceTab
{
public:
    DelayTimeTab (juce::AudioProcessorValueTreeState& valueTreeState, juce::Button::Listener* owner,
                  const juce::String& parameterID, bool compactLabels);
    ~DelayTimeTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The range the hidden slider stands at (0 short, 1 medium, 2 long), truncated. */
    int rangeIndex() const;

    const int compactLabels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayTimeTab)
};
