#include "EditorTestSupport.h"

#include "common/ThreadStarts.h"
#include "gui/panels/PresetFileReader.h"
#include "gui/panels/PresetListReader.h"

using namespace EditorTest;

// At the user's limit of threads (`ulimit -u`, a service's TasksMax) no thread can be started to
// read the preset folder or a preset: nothing is thrown into the host, what the user asked for
// says why it did not happen, and a later request, once threads start again, is answered.
namespace
{
    class NoThreadToStart : public EditorFixture
    {
    };
}

TEST_F (NoThreadToStart, APresetReaderAnswersALaterRequest)
{
    struct Case
    {
        const char* name;
        std::function<void (std::function<void()> answered)> ask; // as the editor asks the reader
    };

    PresetListReader lists;
    PresetFileReader files;
    const auto preset = writePresetFile (presetFolder().getChildFile ("mix.vekpreset"), "mix");

    const Case cases[] = {
        { "the preset list", [&] (auto answered) { lists.request (presetFolder().getFullPathName(), [answered] (const auto&) { answered(); }); } },
        { "a preset file", [&] (auto answered) { files.read (preset, [answered] (const auto&) { answered(); }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto laterAnswered = false;

        {
            const ThreadStarts::FailingWhileInScope noThreads;
            EXPECT_NO_THROW (c.ask ([] {}));
        }

        EXPECT_NO_THROW (c.ask ([&] { laterAnswered = true; }));
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return laterAnswered; }, hangGuardMs));
    }
}

TEST_F (NoThreadToStart, OpeningThePresetFolderAndSaveAsSaySo)
{
    struct Case
    {
        const char* name;
        int item;
        std::function<int()> done; // what the item did: folders opened, or choosers
    };

    const Case cases[] = {
        { "Open Preset Folder", VekMainMenuHandler::openPresetFolderItem, [this] { return desktop->openedFolders.size(); } },
        { "Save as", VekMainMenuHandler::saveAsItem, [this] { return desktop->openChoosers(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        desktop->messages.clear();

        {
            const ThreadStarts::FailingWhileInScope noThreads;
            editor->handleMenuResult (c.item);
        }

        MessageLoop::drain();
        EXPECT_EQ (c.done(), 0);
        ASSERT_EQ (desktop->messages.size(), 1) << "the user is not told";
        EXPECT_TRUE (desktop->messages[0].contains (presetFolder().getFullPathName())) << desktop->messages[0];
        EXPECT_TRUE (desktop->messages[0].contains ("No thread could be started")) << desktop->messages[0];
        EXPECT_FALSE (editor->isLookingAtPresetFolder());

        editor->handleMenuResult (c.item);
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return c.done() == 1; }, hangGuardMs)) << "not done once threads start";
        EXPECT_EQ (desktop->messages.size(), 1);
    }

    desktop->answerChooser (juce::File());
}
