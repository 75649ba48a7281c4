/*
 * Holds one sub-panel per post-filter type, shows only the one whose number the type tab's slider
 * holds, and places the tab below it. The tab is built with this panel as its listener; each
 * slider report only schedules handleAsyncUpdate, which reads the slider, lights the matching
 * button and swaps the visible sub-panel. showFilterTypePanel places the panel at subPanelArea,
 * which only resized sets, so before the first resize the area is empty.
 */
#include "gui/panels/Tavrel_MasterEqPanelMain.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_MasterEqPanelMain::Tavrel_MasterEqPanelMain (juce::AudioProcessorValueTreeState& state)
{
    // The tab's attachment may report the type to this panel while the tab is being built
    // (before typeTab holds it); the report only schedules a refresh.
    typeTab = std::make_unique<PostFilter_FilterTypeButton> (state, this);
    // Read once here, so the first resized shows the right sub-panel without waiting for an
    // asynchronous refresh.
    filterType = (int) typeTab->choiceSlider.getValue();
    addAndMakeVisible (*typeTab);

    threeBandPanel = std::make_unique<Tavrel_3BandEqPanel> (state);
    // The sub-panels are all made visible here; the first showFilterTypePanel call hides all but
    // one.
    addSubPanel (*threeBandPanel);
    hpLpPanel = std::make_unique<Tavrel_HpLpPanel> (state);
    addSubPanel (*hpLpPanel);
    svfPanel = std::make_unique<Tavrel_SvfPanel> (state);
    addSubPanel (*svfPanel);
    tiltPanel = std::make_unique<Tavrel_TiltPanel> (state);
    addSubPanel (*tiltPanel);

    setOpaque (true);
}

Tavrel_MasterEqPanelMain::~Tavrel_MasterEqPanelMain()
{
    // Drops any refresh still pending before the tab and the sub-panels are destroyed.
    cancelPendingUpdate();
}

void Tavrel_MasterEqPanelMain::addSubPanel (juce::Component& panel)
{
    panel.setOpaque (true);
    addAndMakeVisible (panel);
}

juce::Component* Tavrel_MasterEqPanelMain::subPanelOfType (int type) const
{
    // The numbers follow the parameter's order, which differs from the order the panels are built
    // in.
    switch (type)
    {
        case 0: return hpLpPanel.get();
        case 1: return threeBandPanel.get();
        case 2: return svfPanel.get();
        case 3: return tiltPanel.get();
        default: return nullptr;
    }
}

void Tavrel_MasterEqPanelMain::showFilterTypePanel()
{
    // Hiding every panel, not just the previous one, leaves only one shown whatever was visible
    // before.
    for (int type = 0; type < numFilterTypes; ++type)
        if (auto* panel = subPanelOfType (type))
            panel->setVisible (false);

    if (auto* panel = subPanelOfType (filterType))
    {
        panel->setVisible (true);
        panel->setBounds (subPanelArea);
    }
}

void Tavrel_MasterEqPanelMain::sliderValueChanged (juce::Slider*)
{
    triggerAsyncUpdate();
}

void Tavrel_MasterEqPanelMain::handleAsyncUpdate()
{
    // The slider is read now rather than when it reported, so a burst of changes ends on its last
    // value.
    const auto type = (int) typeTab->choiceSlider.getValue();
    typeTab->showIndex (type);
    filterType = type;
    showFilterTypePanel();
}

void Tavrel_MasterEqPanelMain::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[5]);
}

void Tavrel_MasterEqPanelMain::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The bottom quarter is left to the tab: for h = 200 the sub-panel area is 150 px tall.
    subPanelArea = { 0, 0, w, h - juce::jmin (roundOf (0.25f, h), h) };

    // The tab spans the width less 7 % on each side, from 78 % of the height to 1 % above the bottom.
    const auto tabX = truncOf (0.07f, w);
    const auto tabY = juce::jmin (truncOf (0.78f, h), h);
    // The height is what is left below tabY less the 1 % gap, clamped so it never drops below
    // zero: for h = 200, tabY is 156 and the height is 200 − 156 − 2 = 42.
    typeTab->setBounds (tabX, tabY, juce::jmax (0, w - 2 * tabX), h - tabY - juce::jmin (truncOf (0.01f, h), h - tabY));

    // The visible sub-panel takes the new area at once.
    showFilterTypePanel();
}
