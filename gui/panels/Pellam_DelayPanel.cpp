/*
 * Assembles the editor's upper block and switches the visible delay-mode panel. The constructor
 * builds the mode tab, the input and post-filter panels and every mode panel up front, then
 * listens to the tab's hidden slider through modeValue. A change there only queues an update;
 * handleAsyncUpdate reads the new index, and showDelayModePanel hides all the panels and shows
 * that one at modePanelArea. resized recomputes modePanelArea before calling the same method.
 * paint draws the side strips, the centre column and the two section titles.
 */
#include "gui/panels/Pellam_DelayPanel.h"

#include "gui/framework/PanelLayout.h"
#include "gui/framework/PanelPainting.h"
#include "gui/panels/DualDelayPanel.h"
#include "gui/panels/FormantDelayPanel.h"
#include "gui/panels/LofiDelayPanel.h"
#include "gui/panels/MTapDelayPanel.h"
#include "gui/panels/PMDelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"

using PanelLayout::roundOf;

namespace
{
    const juce::Colour titleBoxColour (0xFF121212);
    const juce::Colour titleColour (0xFFBBBBBB);

    // What is left of a length after taking `amount` off it, never below 0.
    int lessOf (int length, int amount) noexcept   { return length - juce::jmin (amount, length); }
}

Pellam_DelayPanel::Pellam_DelayPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    modeTab = std::make_unique<DelayModeTab> (valueTreeState);
    addAndMakeVisible (*modeTab);

    // Sharing the slider's value object makes valueChanged fire whenever the mode parameter moves
    // the slider.
    modeValue.referTo (modeTab->choiceSlider.getValueObject());
    modeValue.addListener (this);

    inputPanel = std::make_unique<Tavrel_InputPanelMain> (valueTreeState);
    addAndMakeVisible (*inputPanel);

    postFilterPanel = std::make_unique<Tavrel_MasterEqPanelMain> (valueTreeState);
    addAndMakeVisible (*postFilterPanel);

    // Every mode panel is built now and lives as long as the container; a switch only changes
    // which one is visible.
    for (int i = 0; i < numModes; ++i)
        if ((modePanels[(size_t) i] = createModePanel (i, valueTreeState)) != nullptr)
            addAndMakeVisible (*modePanels[(size_t) i]);

    setUpOnOffButton (valueTreeState);

    // Every panel stays visible until the first resized, whose call to showDelayModePanel leaves
    // only this mode's panel shown.
    modeIndex = (int) modeTab->choiceSlider.getValue();
    setOpaque (true);
}

Pellam_DelayPanel::~Pellam_DelayPanel()
{
    // Drops any queued mode switch, so handleAsyncUpdate never runs on a destroyed panel.
    cancelPendingUpdate();
}

std::unique_ptr<Tavrel_DelayModePanelBase> Pellam_DelayPanel::createModePanel (int index,
                                                                               juce::AudioProcessorValueTreeState& valueTreeState)
{
    switch (index)
    {
        case 0: return std::make_unique<SimpleDelayPanel> (valueTreeState);
        case 1: return std::make_unique<DualDelayPanel> (valueTreeState);
        case 2: return std::make_unique<MTapDelayPanel> (valueTreeState);
        case 3: return std::make_unique<LofiDelayPanel> (valueTreeState);
        case 4: return std::make_unique<FormantDelayPanel> (valueTreeState);
        case 5: return std::make_unique<PMDelayPanel> (valueTreeState);
        // Indices without a panel give null, and both the constructor and showDelayModePanel skip
        // those slots.
        default: return nullptr;
    }
}

void Pellam_DelayPanel::setUpOnOffButton (juce::AudioProcessorValueTreeState& valueTreeState)
{
    postFilterOnOffButton.setLookAndFeel (&onOffButtonLook);
    postFilterOnOffButton.setClickingTogglesState (true);
    setButtonColours (postFilterOnOffButton, { juce::Colour (0xFF78EDD5), juce::Colour (0xFF454545),
                                               juce::Colour (0x0035E3C1), juce::Colour (0x00575757) });
    addAndMakeVisible (postFilterOnOffButton);

    postFilterOnOffAttachment = ParameterBinding::bindButton (valueTreeState, "postfilter_onoff", postFilterOnOffButton);
}

//==============================================================================
void Pellam_DelayPanel::valueChanged (juce::Value&)
{
    // Several changes made before the message loop runs collapse into a single handleAsyncUpdate.
    triggerAsyncUpdate();
}

void Pellam_DelayPanel::handleAsyncUpdate()
{
    // The text is parsed as a number and truncated toward zero, so "5" or "5.0" gives 5. Text that
    // holds no number gives 0, the simple mode.
    modeIndex = (int) (float) modeValue.toString().getDoubleValue();
    showDelayModePanel();
}

void Pellam_DelayPanel::showDelayModePanel()
{
    for (auto& panel : modePanels)
        if (panel != nullptr)
            panel->setVisible (false);

    // An index outside 0 to numModes - 1 leaves every panel hidden.
    if (juce::isPositiveAndBelow (modeIndex, numModes))
    {
        if (auto& panel = modePanels[(size_t) modeIndex])
        {
            panel->setVisible (true);
            // Bounds are set on every show, so the visible panel follows the latest modePanelArea.
            panel->setBounds (modePanelArea);
        }
    }
}

//==============================================================================
void Pellam_DelayPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The tab bar along the bottom of the centre column.
    const auto tabSide = roundOf (0.191f, w);
    const auto tabX = juce::jmin (tabSide, w), tabY = juce::jmin (roundOf (0.886f, h), h);
    // lessOf clamps every length at zero: lessOf (100, 30) is 70 and lessOf (100, 150) is 0, so a
    // narrow panel gets empty bounds rather than negative widths.
    modeTab->setBounds (tabX, tabY, lessOf (w - tabX, tabSide), lessOf (h - tabY, roundOf (0.003f, h)));

    // The input and post-filter sections share their rows.
    const auto inputRight = lessOf (w, roundOf (0.819f, w));
    const auto inputX = juce::jmin (roundOf (0.003f, w), inputRight);
    const auto sectionY = juce::jmin (roundOf (0.136f, h), h);
    const auto sectionHeight = lessOf (h - sectionY, roundOf (0.02f, h));
    const auto sectionWidth = inputRight - inputX;
    inputPanel->setBounds (inputX, sectionY, sectionWidth, sectionHeight);
    postFilterPanel->setBounds (roundOf (0.8175f, w), sectionY, sectionWidth, sectionHeight);

    // The mode panels fill the centre column above the tab bar.
    const auto modeSide = roundOf (0.188f, w);
    const auto modeX = juce::jmin (modeSide, w);
    const auto modeBottom = tabY - roundOf (0.01f, h);
    // modeBottom is negative only when the panel is very short, and in that case the area gets
    // zero height instead of a negative one.
    modePanelArea = modeBottom >= 0 ? juce::Rectangle<int> (modeX, 0, lessOf (w - modeX, modeSide), modeBottom)
                                    : juce::Rectangle<int> (modeX, modeBottom, lessOf (w - modeX, modeSide), 0);

    const auto buttonSide = roundOf (0.015f, w);
    postFilterOnOffButton.setBounds (roundOf (0.84f, w), roundOf (0.04f, h), buttonSide, buttonSide);

    // Re-showing places the visible mode panel in the area just computed.
    showDelayModePanel();
}

void Pellam_DelayPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (colourPalette[5]);

    const auto side = roundOf (0.188f, w);
    g.setColour (colourPalette[6]);
    // The centre column lies between two side strips, each 18.8% of the width, and gets its own
    // fill over the background.
    g.fillRect (juce::Rectangle<int> (w, h).withTrimmedLeft (side).withTrimmedRight (side));

    const juce::Rectangle<int> inputTitle (roundOf (0.015f, w), roundOf (0.03f, h), roundOf (0.159f, w), roundOf (0.07f, h));
    PanelPainting::drawTitleBox (g, inputTitle, titleBoxColour, "INPUT", titleColour);
    // The post-filter title reuses the input title's size and top, moved right.
    PanelPainting::drawTitleBox (g, inputTitle.withX (roundOf (0.826f, w)), titleBoxColour, "POST FILTER", titleColour);
}
