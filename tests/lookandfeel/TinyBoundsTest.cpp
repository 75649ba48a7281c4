#include "LookTestSupport.h"

#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"
#include "gui/lookandfeel/FlatButtonLooks.h"
#include "gui/lookandfeel/IconButtonLooks.h"
#include "gui/lookandfeel/LabelLooks.h"
#include "gui/lookandfeel/LinearSliderLooks.h"
#include "gui/lookandfeel/ParameterKnobLooks.h"
#include "gui/lookandfeel/SmallKnobLooks.h"
#include "gui/lookandfeel/SwitchButtonLooks.h"

using namespace LookTest;

namespace
{
    enum class Kind { button, label, rotary, linear, comboBox };

    struct LookCase
    {
        const char* name;
        Kind kind;
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
        bool fillsClipRegion = false;   // paints the whole clip region, as the framework clips it
    };

    template <typename Look>
    LookCase look (const char* name, Kind kind, bool fillsClip = false)
    {
        return { name, kind, [] { return std::make_unique<Look>(); }, fillsClip };
    }

    const std::vector<LookCase>& allLooks()
    {
        static const std::vector<LookCase> looks {
            look<Tavrel_CLAF_Main> ("main", Kind::button),
            look<VekCLAF_NormalLabel> ("normal label", Kind::label),
            look<VekCLAF_PMDelay_TimeDispLabel> ("seven-segment label", Kind::label),
            look<VekCLAF_StepLedLabel> ("step cell", Kind::label, true),
            look<VekCLAF_TimeDispLabel> ("time display", Kind::label),
            look<Tavrel_CLAF_DelayModeTabLabel> ("tab label", Kind::label),
            look<Tavrel_PanelSectionLabel> ("section label", Kind::label),
            look<VekCLAF_FlatMenu> ("flat menu", Kind::comboBox),
            look<VekCLAF_FlatMenu2> ("flat menu 2", Kind::comboBox),
            look<Tavrel_CLAF_MenuButton> ("menu button", Kind::button),
            look<Tavrel_CLAF_FlatButton> ("flat button", Kind::button),
            look<Tavrel_CLAF_DelayPanelParamKnob_UniType> ("parameter knob uni", Kind::rotary),
            look<Tavrel_CLAF_DelayPanelParamKnob_BiType> ("parameter knob bi", Kind::rotary),
            look<Tavrel_DelayPanelFlatKnobUni> ("flat knob uni", Kind::rotary),
            look<Tavrel_DelayPanelFlatKnobBi> ("flat knob bi", Kind::rotary),
            look<Tavrel_CLAF_FlatKnob_Uni> ("plain flat knob", Kind::rotary),
            look<Tavrel_CLAF_ModKnob_Bi> ("modulation knob", Kind::rotary),
            look<Tavrel_CLAF_VowelKnob> ("vowel knob", Kind::rotary),
            look<VekCLAF_NumbBoxSlider> ("number box", Kind::rotary, true),
            look<VekCLAF_CtrlSlider> ("control slider", Kind::linear),
            look<VekCLAF_FlatSlider> ("flat slider", Kind::linear),
            look<VekCLAF_PanSlider> ("pan slider", Kind::linear),
            look<VekCLAF_SvfMorphSlider> ("morph slider", Kind::linear),
            look<Tavrel_CLAF_SmoothSlider> ("smooth slider", Kind::linear),
            look<VekCLAF_FreezeButton> ("freeze button", Kind::button),
            look<VekCLAF_TapOnOffButton> ("tap button", Kind::button),
            look<VekCLAF_TimeMulButton> ("time mul button", Kind::button),
            look<VekCLAF_VowelButton> ("vowel button", Kind::button),
            look<Tavrel_CLAF_DelayPanelButton> ("delay panel button", Kind::button),
            look<Tavrel_FilterModeButton> ("filter mode button", Kind::button),
            look<Tavrel_CLAF_FilterModeButton2> ("filter mode button 2", Kind::button),
            look<Tavrel_CLAF_PanLocationButton> ("pan location button", Kind::button),
            look<Tavrel_CLAF_DelayModeButton> ("delay mode button", Kind::button),
            look<Tavrel_CLAF_LofiPrePostButton> ("lo-fi pre/post", Kind::button),
            look<Tavrel_DuckerSourceInOutButton> ("ducker source", Kind::button),
            look<Tavrel_CLAF_FxFuncOnOffButton> ("fx on/off", Kind::button),
            look<Tavrel_CLAF_PlusMinusButton> ("plus/minus", Kind::button),
            look<Tavrel_FxPrePostButton> ("fx pre/post", Kind::button),
            look<VekCALF_CompareCopyButton> ("copy button", Kind::button),
            look<VekCLAF_ArrowButton> ("arrow button", Kind::button),
            look<VekCLAF_CompareButton> ("compare button", Kind::button),
            look<VekCLAF_FreezeRevButton> ("reverse button", Kind::button),
            look<VekCLAF_GridButton> ("grid button", Kind::button),
            look<VekCLAF_LfoWaveButton> ("wave button", Kind::button),
            look<VekCLAF_LockButton> ("lock button", Kind::button),
            look<VekCLAF_OnOffButton> ("on/off button", Kind::button),
            look<VekCLAF_RndRstButton> ("random button", Kind::button),
            look<VekCLAF_RndRstButton2> ("random button 2", Kind::button),
            look<VekCLAF_UndoRedoButton> ("undo/redo button", Kind::button),
        };
        return looks;
    }

    // Every drawing operation of the kind, called directly at the component's size, untouched by
    // any clip but the image's.
    void drawAll (juce::Graphics& g, juce::LookAndFeel& look, Kind kind, int w, int h)
    {
        constexpr auto pi = juce::MathConstants<float>::pi;

        switch (kind)
        {
            case Kind::button:
            {
                juce::TextButton b ("<");
                b.setComponentID ("undo");
                b.setSize (w, h);

                for (auto toggled : { false, true })
                {
                    b.setToggleState (toggled, juce::dontSendNotification);
                    look.drawButtonBackground (g, b, juce::Colours::white, true, true);
                    look.drawButtonText (g, b, true, true);
                }

                break;
            }
            case Kind::label:
            {
                juce::Label label ({}, "12.5");
                label.setBorderSize ({});
                label.setSize (w, h);
                look.drawLabel (g, label);
                break;
            }
            case Kind::rotary:
            {
                juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                slider.setName ("Pan");
                slider.setSize (w, h);

                for (auto pos : { 0.0f, 0.5f, 1.0f })
                    look.drawRotarySlider (g, 0, 0, w, h, pos, 1.3f * pi, 2.7f * pi, slider);

                break;
            }
            case Kind::linear:
            {
                juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                slider.setName ("Pan A");
                slider.setSize (w, h);
                look.drawLinearSlider (g, 0, 0, w, h, 0.0f, 0.0f, (float) w, juce::Slider::LinearHorizontal, slider);
                break;
            }
            case Kind::comboBox:
            {
                juce::ComboBox box;
                box.setSize (w, h);
                look.drawComboBox (g, w, h, true, 0, 0, w, h, box);
                break;
            }
        }
    }

    std::unique_ptr<juce::Component> makeControl (Kind kind)
    {
        switch (kind)
        {
            case Kind::button:   return std::make_unique<juce::TextButton> ("x");
            case Kind::label:    return std::make_unique<juce::Label> ("", "x");
            case Kind::rotary:   return std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            case Kind::linear:   return std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            case Kind::comboBox: return std::make_unique<juce::ComboBox>();
        }

        return {};
    }

    juce::Image drawnAt (juce::LookAndFeel& look, Kind kind, int w, int h)
    {
        return render (32, 32, [&] (juce::Graphics& g) {
            g.setOrigin (12, 12);
            drawAll (g, look, kind, w, h);
        });
    }
}

TEST (TinyBounds, AllFortyNineLooksAreCovered)
{
    EXPECT_EQ (allLooks().size(), 49u);
}

TEST (TinyBounds, ZeroSizeControlsShowNothing)
{
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    for (const auto& c : allLooks())
        for (auto [w, h] : { std::pair<int, int> { 0, 0 }, { 0, 20 }, { 20, 0 } })
        {
            auto look = c.make();

            // Called directly, outside any clip: the formulas may place shapes around an empty
            // box, but nothing may fail.
            drawnAt (*look, c.kind, w, h);

            // Painted as a panel paints it: nothing shows.
            juce::Component panel;
            panel.setSize (32, 32);
            auto control = makeControl (c.kind);
            control->setLookAndFeel (look.get());
            control->setBounds (12, 12, w, h);
            panel.addAndMakeVisible (*control);
            EXPECT_EQ (countPainted (snapshot (panel)), 0) << c.name << " at " << w << " x " << h;
            control->setLookAndFeel (nullptr);
        }
}

TEST (TinyBounds, TinySizesDrawWithoutFailingAndStayNearTheirBounds)
{
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    for (const auto& c : allLooks())
        for (auto size : { 1, 2, 3 })
        {
            auto look = c.make();
            const auto image = drawnAt (*look, c.kind, size, size);

            // Strokes centred on an edge, the knob's shadow and the overhanging text strips reach
            // a few pixels out; nothing is drawn mirrored far away.
            const auto near = juce::Rectangle<int> (12, 12, size, size).expanded (c.fillsClipRegion ? 32 : 7);
            EXPECT_EQ (countPainted (image) - countPainted (image, near), 0) << c.name << " at " << size << " x " << size;
        }
}

TEST (TinyBounds, ComponentsPaintAtTinySizesThroughTheFramework)
{
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    for (const auto& c : allLooks())
        for (auto size : { 1, 2, 3 })
        {
            auto look = c.make();
            auto control = makeControl (c.kind);
            control->setLookAndFeel (look.get());
            control->setSize (size, size);
            control->setVisible (true);
            EXPECT_EQ (snapshot (*control).getWidth(), size) << c.name;
            control->setLookAndFeel (nullptr);
        }
}
