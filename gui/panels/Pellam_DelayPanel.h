#pragma once

#include "gui/panels/DelayModeTab.h"
#include "gui/panels/Tavrel_InputPanelMain.h"
#include "gui/panels/Tavrel_MasterEqPanelMain.h"

#include <array>
#include <memory>

class Tavrel_DelayModePanelBase;

/** The editor's upper block, in three columns: the input section under its title "INPUT" on the
    left, the delay section in the middle, and the post-filter section under its title
    "POST FILTER", with the post filter's on/off button, on the right.

    The delay section shows one delay-mode panel above the mode tab bar: the one whose index is
    the value of "delay_enginetype", read through the mode tab's hidden slider. The bar's buttons
    take no click, so the shown mode changes only with the parameter (automation, loads,
    snapshots, undo), one asynchronous step later. A mode without a panel shows none.
*/
class Pellam_DelayPanel : public Tavrel_GuiCommon
{
public:
    explicit Pellam_DelayPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~Pellam_DelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The mode tab's slider moved: one mode switch for a burst of changes. */
    void valueChanged (juce::Value&) override;

    void handleAsyncUpdate() override;

    /** Hides every mode panel, then shows the one of modeIndex at modePanelArea. */
    void showDelayModePanel();

    /** The delay-mode panel of an engine type: index 0 simple, 1 dual, 2 multi-tap, 3 lo-fi,
        4 formant, 5 PM; null for a mode whose panel is not built yet. */
    static std::unique_ptr<Tavrel_DelayModePanelBase> createModePanel (int index,
                                                                       juce::AudioProcessorValueTreeState& valueTreeState);

    static constexpr int numModes = DelayModeTab::numModes;

    std::unique_ptr<DelayModeTab> modeTab;
    std::unique_ptr<Tavrel_InputPanelMain> inputPanel;
    std::unique_ptr<Tavrel_MasterEqPanelMain> postFilterPanel;
    juce::TextButton postFilterOnOffButton;
    std::unique_ptr<ParameterBinding::ButtonAttachment> postFilterOnOffAttachment;
    std::array<std::unique_ptr<Tavrel_DelayModePanelBase>, numModes> modePanels;
    juce::Value modeValue;
    int modeIndex = 0;
    juce::Rectangle<int> modePanelArea;

private:
    void setUpOnOffButton (juce::AudioProcessorValueTreeState& valueTreeState);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pellam_DelayPanel)
};
