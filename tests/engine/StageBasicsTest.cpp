/*
 * Checks that the input, delay and post filter stages each report the name Tavrel_free and expose
 * exactly one float parameter with ID test and value 0.1.
 */
#include "engine/Tavrel_DelayModeMainProc.h"
#include "engine/Tavrel_InProc.h"
#include "engine/Tavrel_PostFilterProc.h"

#include <gtest/gtest.h>

TEST (Stages, EachIsNamedAndHoldsOnlyTheTestParameter)
{
    Tavrel_InProc input;
    Tavrel_DelayModeMainProc delay;
    Tavrel_PostFilterProc postFilter;

    struct Case { const char* name; VekFxProcessorBase& stage; };
    const Case cases[] = { { "input", input }, { "delay", delay }, { "post filter", postFilter } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.stage.getName(), "Tavrel_free") << c.name;
        // ASSERT ends the whole test, not just this case, because indexing element 0 below needs
        // at least one parameter.
        ASSERT_EQ (c.stage.getParameters().size(), 1) << c.name;
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (c.stage.getParameters()[0]);
        ASSERT_NE (parameter, nullptr) << c.name;
        EXPECT_EQ (parameter->getParameterID(), "test") << c.name;
        EXPECT_FLOAT_EQ (parameter->get(), 0.1f) << c.name;
    }
}
