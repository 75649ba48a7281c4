#pragma once

#include "gui/panels/DelayTimeTab.h"

/** The delay-time text of the delay-mode panels, shown in a panel's time label.

    Unsynchronised, the time knob's value v maps onto the range of the time-range tab:
    t = ((e^(v ln 20) - 1) / 19) k + c seconds, (k, c) = (0.27, 0.03), (0.9, 0.1) or (2.4, 0.8)
    for short, medium and long (30 to 300 ms, 100 to 1000 ms, 800 to 3200 ms), written in
    milliseconds cut down to hundredths. Synchronised to the host tempo it names the note
    division the audio engine uses for the same value. The arithmetic is single precision one
    step at a time, which keeps the range ends whole (in double 0.03 s would read 29.99 ms).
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
