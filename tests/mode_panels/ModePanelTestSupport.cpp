/*
 * Builds a parameter state holding every distinct ID from a panel's binding table, then drives the
 * bound controls as a user or host would and checks what changes. `layoutOf` turns the bindings
 * into a layout for `HeldParameters`. `expectEachControlWritesItsOwnId` combines `moveByUser`,
 * `follows` and `changedIndices` to prove that a control writes only its own parameter, while
 * `expectInertOrShared` checks the same controls against the rig's real state. The remaining
 * helpers check the layout bounds, pixel-compare the title chips against a reference drawing, and
 * pump the message loop until a label or tab shows the expected text.
 */
#include "ModePanelTestSupport.h"

#include "common/DrawingTestSupport.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace ModePanelTest
{
    namespace
    {
        // Each parameter uses the binding's ID as both its ID and its name, with version 1. Every
        // kind starts at 0, and the choice kinds are integer ranges of 2, 3 or 5 values.
        std::unique_ptr<juce::RangedAudioParameter> parameterOf (const Binding& b)
        {
            const juce::ParameterID id { b.id, 1 };

            switch (b.kind)
            {
                case Kind::continuous:   return std::make_unique<juce::AudioParameterFloat> (id, b.id, 0.0f, 1.0f, 0.0f);
                case Kind::toggle:       return std::make_unique<juce::AudioParameterBool> (id, b.id, false);
                case Kind::twoChoices:   return std::make_unique<juce::AudioParameterInt> (id, b.id, 0, 1, 0);
                case Kind::threeChoices: return std::make_unique<juce::AudioParameterInt> (id, b.id, 0, 2, 0);
                case Kind::fiveChoices:  return std::make_unique<juce::AudioParameterInt> (id, b.id, 0, 4, 0);
            }

            return nullptr;
        }

        juce::AudioProcessorValueTreeState::ParameterLayout layoutOf (const std::vector<Binding>& bindings)
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            // When several controls bind the same ID, only the first binding adds a parameter, so
            // its kind decides the type. For example, "x" continuous followed by "x" toggle gives
            // one float parameter.
            std::set<juce::String> added;

            for (const auto& b : bindings)
                if (added.insert (b.id).second)
                    layout.add (parameterOf (b));

            return layout;
        }

        juce::Slider* sliderOf (const Binding& b)   { return dynamic_cast<juce::Slider*> (b.control); }
        juce::Button* buttonOf (const Binding& b)   { return dynamic_cast<juce::Button*> (b.control); }

        // The binding's control must be a slider or a button; a button reads as 1 when toggled on
        // and 0 otherwise.
        float controlValue (const Binding& b)
        {
            if (auto* slider = sliderOf (b))
                return (float) slider->getValue();

            return buttonOf (b)->getToggleState() ? 1.0f : 0.0f;
        }

        // A user's move: a drag up over a knob or slider, a click on a button. A tab's hidden
        // slider cannot be reached by the mouse; its tab sets it, as here, with a notification.
        void moveByUser (const Binding& b, float target)
        {
            // A visible slider is dragged 60 pixels right and 60 up, so where it lands depends on
            // its own drag mapping rather than on `target`. Only a slider of zero size is set
            // straight to `target`.
            if (auto* slider = sliderOf (b))
            {
                if (slider->getWidth() > 0 && slider->getHeight() > 0)
                    PanelTest::SliderGesture (*slider).moveBy (60.0f, -60.0f);
                else
                    slider->setValue (target, juce::sendNotificationSync);
            }
            else
            {
                PanelTest::click (*buttonOf (b));
            }

            // Draining runs any asynchronous attachment updates, so the caller reads parameters
            // that already reflect the move.
            MessageLoop::drain();
        }

        bool follows (const Binding& b, float expected)
        {
            // The loop is pumped until the control shows the value, which lets an asynchronous
            // host-to-control update arrive.
            return MessageLoop::pumpUntil ([&] { return std::abs (controlValue (b) - expected) < 1.0e-6f; });
        }

        // Float values are compared exactly. Both vectors come from the same processor, so they
        // have the same length.
        std::vector<size_t> changedIndices (const std::vector<float>& before, const std::vector<float>& after)
        {
            std::vector<size_t> changed;

            for (size_t i = 0; i < before.size(); ++i)
                if (before[i] != after[i])
                    changed.push_back (i);

            return changed;
        }
    }

    // `undoManager` is declared before `state`, so it already exists when the state is given its
    // address here.
    HeldParameters::HeldParameters (const std::vector<Binding>& bindings)
        : state (*this, &undoManager, "HELD", layoutOf (bindings))
    {
    }

    HeldParameters::~HeldParameters() = default;

    juce::RangedAudioParameter& HeldParameters::parameter (const juce::String& id)
    {
        if (auto* p = state.getParameter (id))
            return *p;

        throw std::invalid_argument ("no parameter " + id.toStdString());
    }

    std::vector<float> HeldParameters::allNormalisedValues()
    {
        std::vector<float> values;

        // The values come in `getParameters` order, which matches `getParameterIndex`, so an index
        // from `changedIndices` can be compared with a parameter's index.
        for (auto* p : getParameters())
            values.push_back (p->getValue());

        return values;
    }

    void expectInertOrShared (PanelTest::Rig& rig, const std::vector<Binding>& bindings)
    {
        for (const auto& b : bindings)
        {
            if (rig.state().getParameter (b.id) != nullptr)
            {
                // For a held ID, the check compares the control value directly with the normalised
                // parameter value, so such controls must run from 0 to 1.
                rig.setFromHost (b.id, 0.0f);
                EXPECT_TRUE (follows (b, 0.0f)) << b.id << ": host";
                moveByUser (b, 1.0f);
                EXPECT_NE (controlValue (b), 0.0f) << b.id << ": the user's move";
                EXPECT_FLOAT_EQ (rig.normalisedValue (b.id), controlValue (b)) << b.id << ": the user's move";
                continue;
            }

            // Pending updates are drained first so that none of them lands after `before` is taken
            // and is mistaken for the move's effect.
            MessageLoop::drain();
            const auto before = rig.allNormalisedValues();

            if (auto* slider = sliderOf (b))
            {
                EXPECT_EQ (slider->getMinimum(), 0.0) << b.id;
                EXPECT_EQ (slider->getMaximum(), 1.0) << b.id;
                EXPECT_EQ (slider->getInterval(), 0.0) << b.id;
            }

            const auto start = controlValue (b);
            // The target lies on the far side of 0.5 from the start, so a move is always possible.
            // For example, a start of 0.3 gives a target of 1.
            moveByUser (b, start < 0.5f ? 1.0f : 0.0f);
            EXPECT_NE (controlValue (b), start) << b.id << ": moves inside the editor";
            MessageLoop::drain();
            EXPECT_EQ (rig.allNormalisedValues(), before) << b.id << ": reaches no parameter";
        }

        EXPECT_EQ (rig.assertionCount(), 0);
    }

    void expectEachControlWritesItsOwnId (HeldParameters& held, const std::vector<Binding>& bindings)
    {
        for (const auto& b : bindings)
        {
            auto& parameter = held.parameter (b.id);
            // Resetting to 0 first and waiting for the control to follow makes the snapshot below
            // match what the control shows before the move.
            parameter.setValueNotifyingHost (0.0f);
            EXPECT_TRUE (follows (b, 0.0f)) << b.id << ": host";

            const auto before = held.allNormalisedValues();
            moveByUser (b, 1.0f);
            EXPECT_EQ (changedIndices (before, held.allNormalisedValues()),
                       std::vector<size_t> { (size_t) parameter.getParameterIndex() })
                << b.id << ": the user's move writes its own ID alone";

            // After the user's move, this checks that the control still follows a host write.
            parameter.setValueNotifyingHost (0.0f);
            EXPECT_TRUE (follows (b, 0.0f)) << b.id << ": host again";
        }
    }

    void expectLayouts (juce::Component& panel, const std::vector<juce::Component*>& controls,
                        const std::vector<LayoutCase>& cases)
    {
        for (const auto& c : cases)
        {
            // `setSize` runs the panel's layout at once, so the bounds can be read straight after.
            panel.setSize (c.width, c.height);
            // A count mismatch stops the remaining cases, because indexing `c.bounds` would run
            // past its end.
            ASSERT_EQ (controls.size(), c.bounds.size());

            for (size_t i = 0; i < controls.size(); ++i)
                EXPECT_EQ (controls[i]->getBounds(), c.bounds[i])
                    << c.width << " x " << c.height << ", control " << i << " (" << controls[i]->getName() << ")";
        }
    }

    void expectTitleChips (juce::Component& panel, const std::vector<std::pair<juce::Rectangle<int>, const char*>>& chips)
    {
        const juce::Colour background (0xFF0F0F0F), chip (0x1B35E3C1), title (0xFF2CBDA0);
        const auto image = DrawingTest::snapshot (panel);
        // The reference image is the background plus each chip as a rounded rectangle of radius 8
        // with its title. Only each chip's box, widened by 2 pixels, is compared, so pixels drawn
        // elsewhere on the panel are ignored.
        const auto expected = DrawingTest::render (panel.getWidth(), panel.getHeight(), [&] (juce::Graphics& g) {
            g.fillAll (background);

            for (const auto& [box, text] : chips)
            {
                g.setColour (chip);
                g.fillRoundedRectangle (box.toFloat(), 8.0f);
                DrawingTest::drawText (g, text, "Robot Bold", 14.0f, title, box);
            }
        });

        for (const auto& chipAndTitle : chips)
        {
            const auto box = chipAndTitle.first;
            const auto* const text = chipAndTitle.second;
            EXPECT_EQ (DrawingTest::countDifferences (image, expected, box.expanded (2)), 0) << text;
            // Drawing the title alone must paint more than 20 pixels, so a zero-difference result
            // cannot come from a title that draws nothing.
            EXPECT_GT (DrawingTest::countPainted (DrawingTest::render (panel.getWidth(), panel.getHeight(), [&] (juce::Graphics& g) {
                           DrawingTest::drawText (g, text, "Robot Bold", 14.0f, title, box);
                       })), 20) << text << ": a title is drawn";
        }
    }

    juce::String litText (Tavrel_ChoiceTab& tab)
    {
        juce::String lit;

        for (auto* button : tab.tabButtons)
        {
            if (button->getToggleState())
            {
                // A second lit button ends the search with an empty result. For example, "A" and
                // "B" both lit gives an empty string.
                if (lit.isNotEmpty())
                    return {};

                lit = button->getButtonText();
            }
        }

        return lit;
    }

    bool reads (juce::Label& label, const juce::String& text)
    {
        return MessageLoop::pumpUntil ([&] { return label.getText() == text; });
    }

    void expectLabelSteps (juce::Label& label, const std::vector<LabelStep>& steps)
    {
        for (const auto& s : steps)
        {
            // Writing "before" first means a step that leaves the label alone fails, unless the
            // step's expected text is itself "before".
            label.setText ("before", juce::dontSendNotification);
            s.act();
            EXPECT_TRUE (reads (label, s.text)) << s.what << ": " << label.getText();
        }
    }

    void expectLabelUntouched (juce::Label& label, const std::function<void()>& actions)
    {
        // Writing "kept" before the actions means any write by them, once the queue is drained,
        // shows up as a different text.
        label.setText ("kept", juce::dontSendNotification);
        actions();
        MessageLoop::drain();
        EXPECT_EQ (label.getText(), "kept");
    }
}
