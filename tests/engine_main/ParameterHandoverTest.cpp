/*
 * Tests ParameterHandover, which keeps stored values per id until applyPending hands each pending
 * one to a callback. The helpers build ids "id_0" to "id_(count-1)" and drain the pending changes
 * into a map. The first test checks which stores are accepted, and that a later store replaces an
 * earlier one. The second test has a thread store rising values while the test thread drains.
 */
#include "engine/ParameterHandover.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
    juce::StringArray manyIds (int count)
    {
        juce::StringArray ids;
        for (int i = 0; i < count; ++i)
            ids.add ("id_" + juce::String (i));
        return ids;
    }

    std::map<juce::String, float> drain (ParameterHandover& handover)
    {
        std::map<juce::String, float> applied;
        handover.applyPending ([&] (const juce::String& id, float value) {
            // A drain fails if one applyPending call reports the same id twice.
            EXPECT_EQ (applied.count (id), 0u) << id << " applied twice";
            applied[id] = value;
        });
        return applied;
    }
}

TEST (ParameterHandover, AppliesEachChangedIdOnceWithItsLatestValue)
{
    ParameterHandover handover (manyIds (100));
    struct Case { const char* id; float value; bool kept; };
    const Case cases[] = {
        { "id_0", 0.25f, true },
        { "id_63", 1.0f, true },
        { "id_64", 0.0f, true },
        { "id_99", 0.75f, true },
        { "id_5", std::numeric_limits<float>::quiet_NaN(), false },
        { "id_6", std::numeric_limits<float>::infinity(), false },
        { "id_100", 0.5f, false },
        { "unknown", 0.5f, false },
    };
    // NaN, infinity and ids outside the list must each make store return false.
    for (const auto& c : cases)
        EXPECT_EQ (handover.store (c.id, c.value), c.kept) << c.id;

    // This replaces the 0.25 stored for "id_0", so the drain expects 0.5 once.
    handover.store ("id_0", 0.5f);
    const auto applied = drain (handover);
    std::map<juce::String, float> expected { { "id_0", 0.5f }, { "id_63", 1.0f }, { "id_64", 0.0f }, { "id_99", 0.75f } };
    EXPECT_EQ (applied, expected);
    EXPECT_TRUE (drain (handover).empty()) << "nothing is pending after a drain";
}

TEST (ParameterHandover, ChangesFromAnotherThreadArriveWithTheirLastValue)
{
    ParameterHandover handover (manyIds (70));
    constexpr int rounds = 20000;
    std::thread writer ([&] {
        for (int i = 1; i <= rounds; ++i)
        {
            handover.store ("id_3", (float) i);
            handover.store ("id_68", (float) -i);
        }
    });

    float last3 = 0.0f, last68 = 0.0f;
    auto take = [&] {
        handover.applyPending ([&] (const juce::String& id, float value) {
            if (id == "id_3")
            {
                // "id_3" only ever gets rising values, so a drain must never report an older one.
                EXPECT_GE (value, last3) << "values arrive in order";
                last3 = value;
            }
            else
            {
                last68 = value;
            }
        });
    };

    // The loop stops once 20000 arrives for "id_3". The writer stores "id_68" after that, so it
    // may still be pending; the join and the last take collect it.
    while (last3 < (float) rounds)
        take();

    writer.join();
    take();
    EXPECT_EQ (last3, (float) rounds);
    EXPECT_EQ (last68, (float) -rounds);
}
