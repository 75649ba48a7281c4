/*
 * Checks how editors live alongside their processors, without the fixture. The processor creates
 * its own editor type. Editors of two processors share one default look-and-feel and the embedded
 * typefaces, and a remaining editor draws the same after the other closes. An editor opened and
 * destroyed a hundred times keeps painting while an audio thread and an automation thread run.
 */
#include "EditorTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/lookandfeel/EmbeddedTypefaces.h"

#include <atomic>
#include <thread>

using namespace EditorTest;

namespace
{
    // Takes ownership of what createEditorIfNeeded returns, so the test decides when the editor is
    // destroyed.
    std::unique_ptr<juce::AudioProcessorEditor> openEditorOf (Tavrel_freeAudioProcessor& processor)
    {
        return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
    }

    juce::Image freshSnapshot (juce::Component& editor)
    {
        editor.repaint(); // drops the cached image, so the snapshot is drawn now
        return DrawingTest::snapshot (editor);
    }

    // Compares by type rather than by address, so any instance of the program's Tavrel_CLAF_Main
    // counts.
    bool defaultLookIsTheProgramsOwn()
    {
        return dynamic_cast<Tavrel_CLAF_Main*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
    }
}

TEST (EditorLifetime, ProcessorOpensItsOwnEditor)
{
    const ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    const auto editor = openEditorOf (processor);

    EXPECT_NE (dynamic_cast<Tavrel_freeAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}

TEST (EditorLifetime, ClosingOneOfTwoEditorsLeavesTheOtherDrawingWithTheEmbeddedFaces)
{
    const ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor first, second;
    const juce::SharedResourcePointer<EmbeddedTypefaces> faces;
    // Resolves the bold Gloria face through juce::Font on each call, so it can be compared with
    // the embedded face before and after the first editor closes.
    const auto titleFace = [] { return juce::Font ("Gloria", 30.0f, juce::Font::bold).getTypefacePtr(); };

    auto firstEditor = openEditorOf (first);
    auto secondEditor = openEditorOf (second);
    secondEditor->setSize (1030, 490);

    ASSERT_TRUE (defaultLookIsTheProgramsOwn());
    auto* sharedLook = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (titleFace(), faces->typefaceFor ("Gloria"));
    const auto before = freshSnapshot (*secondEditor);

    // Destroying the first editor must leave the shared look, the title typeface and every pixel
    // of the second editor's drawing as they were.
    firstEditor.reset();

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), sharedLook);
    EXPECT_EQ (titleFace(), faces->typefaceFor ("Gloria"));
    EXPECT_EQ (DrawingTest::countDifferences (freshSnapshot (*secondEditor), before), 0);

    // A third editor joins the one that is left.
    auto third = openEditorOf (first);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), sharedLook);
    third.reset();

    secondEditor.reset();
    EXPECT_FALSE (defaultLookIsTheProgramsOwn()) << "the last editor takes the look down";
}

TEST (EditorLifetime, OpeningAndClosingWhileAudioRunsAndTheHostAutomates)
{
    const ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, changes { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        // Fills both channels with noise in [-1, 1) and processes a 256-sample block about every
        // 200 µs, far faster than the 5.3 ms that block lasts at 48 kHz.
        while (! stop)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    std::thread automation ([&] {
        juce::Random random (2);
        const auto parameters = processor.getParameters();

        while (! stop)
        {
            // Sets one parameter chosen at random each step, about every 300 µs.
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            ++changes;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // Both threads are under way before the first editor opens.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return blocks.load() > 0 && changes.load() > 0; }));

    for (int i = 0; i < 100; ++i)
    {
        // Each editor is destroyed as the iteration's unique_ptr leaves scope, so the loop opens
        // and closes 100 editors; every tenth must paint some pixels.
        auto editor = openEditorOf (processor);
        ASSERT_NE (editor, nullptr);
        pumpMessagesFor (3);

        if (i % 10 == 0)
        {
            EXPECT_GT (DrawingTest::countPainted (freshSnapshot (*editor)), 0);
        }
    }

    stop = true;
    audio.join();
    automation.join();

    // With every editor destroyed, the processor reports none active.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (changes.load(), 0);
}
