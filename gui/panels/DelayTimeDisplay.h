#pragma once

#include "gui/panels/DelayTimeTab.h"

/** The delay-time text of the delay-mode panels, shown in a panel's time label.

    Unsynchronised, it shows the time the audio engine plays for the time knob's value in the
    range of the time-range tab (DelayTimeCurve: 30 to 300 ms, 100 to 1000 ms, 800 to 3200 ms),
    in milliseconds cut down to hundredths. Synchronised to the host tempo it names the note
    division the audio engine uses for the same value.
*/
namespace DelayTimeDisplay
{
    /** The note division of a sync index: "1/1" (0, the longest) to "1/128" (21), with dotted
        ("D") and triplet ("T") forms between; any other index gives "error". */
    juce::String syncDivisionName (int index);

    /** The text for a time value (0 to 1), with or without sync, in a range (0 to 2; any other
        range reads "0 ms"). */
    juce::String timeText (float timeValue, bool synced, int range);

    /** Writes the text of a panel's time knob, sync button and range tab into its time label,
        without notification. Every mode panel with a delay time calls this with its own
        controls. */
    void update (juce::Label& timeLabel, const juce::Slider& timeKnob, const juce::Button& syncButton,
                 const DelayTimeTab& rangeTab);
}
