#pragma once

#include "gui/panels/PostFilter_FilterTypeButton.h"
#include "gui/panels/Tavrel_3BandEqPanel.h"
#include "gui/panels/Tavrel_HpLpPanel.h"
#include "gui/panels/Tavrel_SvfPanel.h"
#include "gui/panels/Tavrel_TiltPanel.h"

#include <memory>

/** The post-filter section: the controls of one post-filter type at a time in the upper three
    quarters, the type tab below them. The type follows "postfilter_filtertype" (0 HP/LP,
    1 three-band equaliser, 2 state-variable filter, 3 tilt) one asynchronous step after it
    changes; a number that names no type shows none.
*/
class Tavrel_MasterEqPanelMain : public Tavrel_GuiCommon
{
public:
    explicit Tavrel_MasterEqPanelMain (juce::AudioProcessorValueTreeState& state);
    ~Tavrel_MasterEqPanelMain() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The type tab's hidden slider moved: one refresh for a burst of changes. */
    void sliderValueChanged (juce::Slider*) override;

    /** Takes the type from the tab's slider, lights its button and shows its sub-panel. */
    void handleAsyncUpdate() override;

    /** Hides every sub-panel, then shows the one of filterType at subPanelArea. */
    void showFilterTypePanel();

    /** The sub-panel of a type, or null for a number that names no type. */
    juce::Component* subPanelOfType (int type) const;

    std::unique_ptr<PostFilter_FilterTypeButton> typeTab;
    std::unique_ptr<Tavrel_3BandEqPanel> threeBandPanel;
    std::unique_ptr<Tavrel_HpLpPanel> hpLpPanel;
    std::unique_ptr<Tavrel_SvfPanel> svfPanel;
    std::unique_ptr<Tavrel_TiltPanel> tiltPanel;

    juce::Rectangle<int> subPanelArea;
    int filterType = 0;

    static constexpr int numFilterTypes = 4;

private:
    void addSubPanel (juce::Component& panel);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_MasterEqPanelMain)
};
