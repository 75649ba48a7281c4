/*
 * Implements the editor fixture and its fake desktop services. FakeServices records each chooser,
 * question, message, opened folder and web page in a FakeDesktop that the fixture shares. The test
 * answers pending choosers and questions oldest first. The fixture builds a processor and an
 * editor for each test, writes preset files from the processor's state and loads them through the
 * preset menu's result handler.
 */
#include "EditorTestSupport.h"

#include "common/ThreadNames.h"

namespace EditorTest
{
    void FakeDesktop::answerChooser (const juce::File& file)
    {
        // Pumps first because a chooser may open only after the preset folder has been looked at.
        // The callback is copied and its entry erased before it runs, so a callback that opens
        // another chooser leaves the list intact.
        MessageLoop::pumpUntil ([this] { return ! choosers.empty(); });
        ASSERT_FALSE (choosers.empty()) << "no chooser is open";
        auto callback = choosers.front().callback;
        choosers.erase (choosers.begin());
        callback (file);
    }

    void FakeDesktop::answerQuestion (bool ok)
    {
        // Unlike a chooser, no pumping is done here, so a question must already be open.
        ASSERT_FALSE (questions.empty()) << "no question is open";
        auto callback = questions.front().callback;
        questions.erase (questions.begin());
        callback (ok);
    }

    void FakeServices::chooseFolder (const juce::String& title, const juce::File& start, FileCallback callback)
    {
        desktop->choosers.push_back ({ title, start, {}, std::move (callback) });
    }

    void FakeServices::chooseFileToSave (const juce::String& title, const juce::File& start,
                                         const juce::String& pattern, FileCallback callback)
    {
        desktop->choosers.push_back ({ title, start, pattern, std::move (callback) });
    }

    void FakeServices::openFolder (const juce::File& folder)       { desktop->openedFolders.add (folder); }
    void FakeServices::openWebPage (const juce::URL& url)          { desktop->webPages.add (url.toString (false)); }
    void FakeServices::showMessage (const juce::String& m, juce::Component*)    { desktop->messages.add (m); }

    void FakeServices::askOkCancel (const juce::String& message, const juce::String&, const juce::String&,
                                    juce::Component*, AnswerCallback callback)
    {
        desktop->questions.push_back ({ message, std::move (callback) });
    }

    EditorFixture::EditorFixture()
    {
        processor = std::make_unique<Tavrel_freeAudioProcessor>();
        openEditor();
    }

    EditorFixture::~EditorFixture()
    {
        // The settings check runs before the members go and the temporary home is removed. The
        // assertion count is read after the processor's teardown, so assertions raised there count
        // too.
        closeEditor();

        // A save still being written would write into the home folder as it is removed.
        if (processor != nullptr)
        {
            EXPECT_TRUE (settingsWritten (*processor));
        }

        processor.reset();
        EXPECT_EQ (assertions.count(), 0);
    }

    void EditorFixture::openEditor()
    {
        // A new FakeDesktop for each editor, so the records of a closed editor are not seen with
        // the next.
        desktop = std::make_shared<FakeDesktop>();
        editor = std::make_unique<Tavrel_freeAudioProcessorEditor> (*processor, std::make_unique<FakeServices> (desktop));
    }

    void EditorFixture::closeEditor()
    {
        editor.reset();
    }

    juce::File EditorFixture::presetFolder() const
    {
        return juce::File (processor->presetLocation.toString());
    }

    juce::File EditorFixture::writePresetFile (const juce::File& file, const juce::String& name,
                                               const std::map<juce::String, double>& values)
    {
        // Starts from the processor's whole state, so the file differs from it only in the listed
        // ids, each overriding the attribute of that name.
        auto state = processor->createStateXml();
        state.setAttribute ("presetName", name);

        for (const auto& [id, value] : values)
            state.setAttribute (id, value);

        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (state.writeTo (file)) << file.getFullPathName();
        return file;
    }

    void EditorFixture::loadFromMenu (const juce::File& file)
    {
        buildPresetMenu (presetFolder());
        // The menu result is the path's index plus one, so the first preset is result 1.
        const auto index = editor->presetPaths.indexOf (file.getFullPathName());
        ASSERT_GE (index, 0) << file.getFullPathName() << " is not in the preset menu";
        editor->handleMenuResult (index + 1);
        waitForPresetReads();
    }

    bool EditorFixture::threadRuns (const char* name)
    {
        return countThreadsNamed (name) > 0;
    }
}
