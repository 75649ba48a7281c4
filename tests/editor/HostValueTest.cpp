// What a host may write into the parameters, NaN included, while the editor is open or before it
// opens: the values JUCE's VST3 and LV2 wrappers hand on unchecked, along the ways they hand them.

#include "EditorTestSupport.h"

#include "common/HostWrites.h"
#include "common/Watchdog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

using namespace EditorTest;

namespace
{
    // JUCE checks a normalised value for NaN before the parameter's range sees it, and reports
    // one there (where assertions are compiled in): the host's fault, which the tests make.
    class HostValues : public EditorFixture
    {
    protected:
        HostValues() { assertions.allow ("juce_NormalisableRange.h:253"); }
    };

    using HostWrites::nonNumbers;
    using HostWrites::routes;

    enum class Thread { message, host };

    void writeOn (Thread thread, const std::function<void()>& write)
    {
        if (thread == Thread::message)
            write();
        else
            std::thread (write).join();
    }

    // Runs the message loop until the binding's next frame has shown what a host thread wrote
    // and nothing is left to deliver. A message loop that never returns ends the program: it
    // cannot be released.
    void settle (const juce::String& what)
    {
        finishesWithin (std::chrono::seconds (60), [] { EXPECT_TRUE (PanelTest::untilNextFrame()); MessageLoop::drain(); }, [what]
        {
            std::fprintf (stderr, "the message loop does not return: %s\n", what.toRawUTF8());
            std::_Exit (1);
        });
    }

    juce::Array<juce::Slider*> slidersOf (juce::Component& root)
    {
        juce::Array<juce::Slider*> sliders;

        std::function<void (juce::Component&)> collect = [&] (juce::Component& component)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&component))
                sliders.add (slider);

            for (auto* child : component.getChildren())
                collect (*child);
        };

        collect (root);
        return sliders;
    }

    juce::Array<juce::RangedAudioParameter*> parametersOf (Tavrel_freeAudioProcessor& processor)
    {
        juce::Array<juce::RangedAudioParameter*> parameters;

        for (const auto& id : processor.parameterIds)
            parameters.add (processor.valueTreeState->getParameter (id));

        return parameters;
    }

    // Every parameter away from its default (a third of its range, its step for whole numbers).
    std::vector<float> setAwayFromDefaults (Tavrel_freeAudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* parameter : parametersOf (processor))
        {
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.7f : 0.3f);
            values.push_back (parameter->getValue());
        }

        return values;
    }

    void expectSlidersAreNumbers (Tavrel_freeAudioProcessorEditor& editor, const juce::String& what)
    {
        const auto sliders = slidersOf (editor);
        EXPECT_GE (sliders.size(), 26);

        for (auto* slider : sliders)
            EXPECT_TRUE (std::isfinite (slider->getValue())) << what << ": " << slider->getName();
    }

    void expectValues (Tavrel_freeAudioProcessor& processor, const std::vector<float>& expected, const juce::String& what)
    {
        const auto parameters = parametersOf (processor);

        for (int row = 0; row < parameters.size(); ++row)
            EXPECT_EQ (parameters[row]->getValue(), expected[(size_t) row]) << what << ": " << processor.parameterIds[row];
    }
}

TEST_F (HostValues, ANonNumberChangesNoParameterAndNoControl)
{
    const auto before = setAwayFromDefaults (*processor);
    settle ("after the first setting");

    for (const auto& nonNumber : nonNumbers)
        for (const auto& route : routes)
            for (auto thread : { Thread::message, Thread::host })
            {
                const auto what = juce::String (nonNumber.name) + " through " + route.name
                                  + (thread == Thread::message ? " on the message thread" : " on a host thread");

                writeOn (thread, [&]
                {
                    for (auto* parameter : parametersOf (*processor))
                        route.write (*parameter, nonNumber.value);
                });

                settle (what);
                expectValues (*processor, before, what);
                expectSlidersAreNumbers (*editor, what);
            }

    const auto state = processor->createStateXml();
    EXPECT_EQ (state.getDoubleAttribute ("output_wet"), (double) before[32]);
    EXPECT_EQ (state.getDoubleAttribute ("delay_enginetype"), (double) before[4]);
}

TEST_F (HostValues, ANonNumberWrittenWhileTheEditorIsClosedLeavesTheNextEditorUsable)
{
    closeEditor();
    const auto before = setAwayFromDefaults (*processor);
    const auto parameters = parametersOf (*processor);

    // Each parameter gets another kind of NaN.
    writeOn (Thread::host, [&]
    {
        for (int row = 0; row < parameters.size(); ++row)
            parameters[row]->setValueNotifyingHost (nonNumbers[(size_t) row % std::size (nonNumbers)].value);
    });

    openEditor();
    settle ("editor opened after NaN");
    expectValues (*processor, before, "editor opened after NaN");
    expectSlidersAreNumbers (*editor, "editor opened after NaN");
}

// Infinities and values outside 0 to 1 go to the range's ends, whole-number rows to their steps.
TEST_F (HostValues, InfinitiesAndValuesOutsideTheRangeStopAtItsEnds)
{
    struct Case
    {
        const char* name;
        float written;
        float expected; // before the whole-number rows round it to their steps
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "+infinity", infinity, 1.0f },
        { "-infinity", -infinity, 0.0f },
        { "largest float", std::numeric_limits<float>::max(), 1.0f },
        { "lowest float", std::numeric_limits<float>::lowest(), 0.0f },
        { "2", 2.0f, 1.0f },
        { "-1", -1.0f, 0.0f },
        { "just above 1", 1.0000001f, 1.0f },
        { "0.4", 0.4f, 0.4f },
    };

    const auto& table = *processor->parameterTable;

    for (const auto& c : cases)
        for (const auto& route : { routes[0], routes[1] })
        {
            setAwayFromDefaults (*processor);

            for (auto* parameter : parametersOf (*processor))
                route.write (*parameter, c.written);

            settle (c.name);
            expectSlidersAreNumbers (*editor, c.name);

            for (int row = 0; row < ParameterTable::numParameters; ++row)
            {
                const auto end = table.ranges[row].end;
                const auto expected = table.isWholeNumber (row) ? std::round (c.expected * end) / end : c.expected;
                EXPECT_FLOAT_EQ (parametersOf (*processor)[row]->getValue(), expected) << c.name << " through " << route.name
                                                                                     << ": " << table.ids[row];
            }
        }
}
