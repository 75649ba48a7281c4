#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/Tavrel_DelayModePanelBase.h"
#include "gui/panels/DelayTimeTab.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

/** The frame of the delay-mode panels laid out in four columns, split at 0.2, 0.4 and 0.7 of the
    width: two columns of the mode's own controls, then FEEDBACK and OUTPUT. It paints the titled
    sections and their dividers, places a column of delay-time controls, and writes a delay time
    into its label. The dual, formant, lo-fi and multi-tap panels are built on it.
*/
class FourColumnDelayPanel : public Tavrel_DelayModePanelBase
{
public:
    ~FourColumnDelayPanel() override;

    /** A move of a time knob, or a click report of a sync or range button (the controls the
        panel listens to): one refresh of the time label for a burst of them. */
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    // The column boundaries, as fractions of the width.
    const std::array<float, 3> columnSplits { 0.2f, 0.4f, 0.7f };

protected:
    FourColumnDelayPanel() = default;

    struct Columns
    {
        int first;      // round(0.2 W): the width of each of the two left columns
        int second;     // round(0.4 W): the left edge of FEEDBACK
        int third;      // round(0.7 W): the left edge of OUTPUT
        int outputLeft; // the same, not beyond the right edge
    };

    Columns columns() const;

    /** Fills the panel and draws four titled sections, the two left columns' titles given, with
        dividers between all four. */
    void paintFourSections (juce::Graphics& g, const juce::String& firstTitle, const juce::String& secondTitle);

    /** Fills the panel and draws three titled sections: "DELAY" over both left columns,
        "FEEDBACK" and "OUTPUT". */
    void paintThreeSections (juce::Graphics& g);

    // Where the delay-time controls of a column go.
    struct DelayColumn
    {
        juce::Rectangle<int> rangeTab, timeKnob, modLeft, modRight, timeLabel, sync, pingPong;
    };

    /** The delay-time controls of the column from `left` (a column as wide as the first): the
        range tab along the bottom, from `tabTop` of the height down; the time knob with two
        modulation knobs under its edges; the time label, `labelMargin` of the column in from
        each side; "Sync" and the ping-pong button side by side under it, each half the inner
        width. */
    DelayColumn delayColumn (int left, float labelMargin, float tabTop) const;

    /** Gives the controls of a delay column their places, the time knob's modulation knobs being
        firstModKnob and the next. */
    void placeDelayColumn (const DelayColumn& column, DelayTimeTab& rangeTab, juce::Slider& timeKnob, int firstModKnob,
                           juce::Label& label, juce::Button& sync, juce::Button& pingPong);

    /** The layout shared by the panels with one delay in the second column: that column's
        controls (modulation knobs 0 and 1 under the time knob, the base's label, "Sync" and the
        ping-pong button as far as the range tab's right edge), then FEEDBACK with the modulation
        knobs from 6 and OUTPUT with those from 8. */
    void layoutDelayFeedbackAndOutput (DelayTimeTab& rangeTab, juce::Slider& timeKnob);

    /** Writes the delay time of a knob, sync button and range tab into the label. The controls
        may be bound to nothing, so the value and the range are first held within what the
        tables cover. */
    static void showDelayTime (juce::Label& label, const juce::Slider& knob, const juce::Button& sync,
                               const DelayTimeTab& rangeTab);

    /** A delay-time knob: "Time", the panel listening, no popup (the label shows its value),
        double-click 0.3. */
    void setupTimeKnob (juce::Slider& knob, const juce::String& componentId = {});

    /** A mode's own popup knob, in the delay panels' knob colours; no parameter carries it, so it
        shows the plain scale of its travel. */
    void setupModeKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind, double doubleClickValue);

    using SliderAttachments = std::vector<std::unique_ptr<ParameterBinding::SliderAttachment>>;
    using ButtonAttachments = std::vector<std::unique_ptr<ParameterBinding::ButtonAttachment>>;

    // Binds each control to its ID, in the order given.
    static void bind (juce::AudioProcessorValueTreeState& state, SliderAttachments& attachments,
                      std::initializer_list<std::pair<const char*, juce::Slider*>> sliders);
    static void bind (juce::AudioProcessorValueTreeState& state, ButtonAttachments& attachments,
                      std::initializer_list<std::pair<const char*, juce::Button*>> buttons);

    // The colours of the delay panels' knobs.
    KnobColours knobColours() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FourColumnDelayPanel)
};
