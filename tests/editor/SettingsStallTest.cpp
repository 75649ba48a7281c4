#include "EditorTestSupport.h"
#include "StallingFolder.h"

#include <cstdio>

using namespace EditorTest;

// ~/.config on a share that stops answering: saving the window size never holds up the message
// thread, and a processor starts with the defaults after waiting no longer than the settings
// lock's bound.
namespace
{
    // Far longer than anything measured may take; the test ends the stall itself once it has
    // measured. A save that waited for the share would hold the message thread for the stall of
    // every lookup it makes (several), a construction for at least one.
    constexpr int configStallMs = 30000;
    constexpr double saveLimitMs = 2000.0;

    // The start-up read is waited for 2 s, then the processor goes on; 3 s more leave room for
    // the construction's own work on a busy machine under the sanitizers.
    constexpr double constructionLimitMs = 5000.0;

    class SettingsStall : public EditorFixture
    {
    protected:
        juce::File configFolder() const    { return home.getFolder().getChildFile (".config"); }

        // ~/.config becomes a link to the stalling folder, every lookup in which then stalls.
        void stallConfigFolder (StallingFolder& stalling)
        {
            ASSERT_TRUE (configFolder().deleteRecursively());
            ASSERT_TRUE (stalling.folder().createSymbolicLink (configFolder(), false));
            stalling.stall (StallingFolder::attributes);
        }

        // The share answers again, and ~/.config leads to a plain folder: the link is replaced in
        // one step, so that no save finds ~/.config missing and makes it meanwhile.
        void endTheStall (StallingFolder& stalling)
        {
            stalling.release();
            const auto answering = home.getFolder().getChildFile ("answering");
            const auto link = home.getFolder().getChildFile ("link");
            ASSERT_TRUE (answering.createDirectory());
            ASSERT_TRUE (answering.createSymbolicLink (link, true));
            ASSERT_EQ (::rename (link.getFullPathName().toRawUTF8(), configFolder().getFullPathName().toRawUTF8()), 0);
        }

        juce::String storedSize()
        {
            auto xml = juce::parseXML (home.getSettingsFile());
            return xml == nullptr ? juce::String ("no settings file")
                                  : xml->getStringAttribute ("window_width") + " x " + xml->getStringAttribute ("window_height");
        }
    };
}

// The window size is stored when the size timer fires after "Reset Window Size" or a resize: that
// turn of the message loop returns at once while ~/.config stalls, the save waits for the share
// on its own thread, and writes once the share answers.
TEST_F (SettingsStall, ResettingOrResizingTheWindowDoesNotWaitForTheSettingsFolder)
{
    struct Case { const char* name; bool reset; const char* stored; };
    const Case cases[] = { { "Reset Window Size", true, "824 x 392" }, { "a resize", false, "1236 x 588" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StallingFolder stalling ("user-dirs.dirs", "", configStallMs);

        if (stalling.whyNotMounted().isNotEmpty())
            GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

        // The window has a size of its own, stored.
        editor->setSize (1030, 490);
        editor->timerCallback (Tavrel_freeAudioProcessorEditor::windowSizeTimer);
        ASSERT_TRUE (settingsWritten (*processor));

        stallConfigFolder (stalling);

        if (c.reset)
            editor->handleMenuResult (VekMainMenuHandler::resetWindowSizeItem);
        else
            editor->setSize (1236, 588);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor->timerCallback (Tavrel_freeAudioProcessorEditor::windowSizeTimer);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, saveLimitMs);
        EXPECT_TRUE (stalling.waitForStall (hangGuardMs)) << "the save never asked the share";

        endTheStall (stalling);
        EXPECT_TRUE (settingsWritten (*processor));
        EXPECT_EQ (storedSize(), c.stored);
    }
}

// A processor made while ~/.config stalls waits for its start-up read no longer than the lock's
// bound and starts with the defaults; the read, left behind, ends by itself once the share
// answers, touching nothing of the processor, which may be gone by then.
TEST_F (SettingsStall, AProcessorStartsWithTheDefaultsWhileTheSettingsFolderStalls)
{
    StallingFolder stalling ("user-dirs.dirs", "", configStallMs);

    if (stalling.whyNotMounted().isNotEmpty())
        GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

    stallConfigFolder (stalling);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto started = std::make_unique<Tavrel_freeAudioProcessor>();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, constructionLimitMs);

    EXPECT_EQ (started->windowWidth, 824);
    EXPECT_EQ (started->windowHeight, 392);
    EXPECT_EQ (started->presetLocation.toString(), home.getDefaultPresetFolder().getFullPathName());
    EXPECT_TRUE (threadRuns ("Tavrel settings")) << "the start-up read does not wait for the share";

    started.reset();
    endTheStall (stalling);
    EXPECT_TRUE (MessageLoop::pumpUntil ([] { return ! threadRuns ("Tavrel settings"); }, hangGuardMs)) << "the start-up read still runs";
}
