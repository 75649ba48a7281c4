/*
 * Tests how the processor reads, checks and rewrites the settings file kept under a temporary home
 * folder. Each case writes a file with writeSettings, constructs a Tavrel_freeAudioProcessor,
 * waits with settingsWritten or saveAndWaitForTheAttempt, and then compares the processor's fields
 * with the file parsed again. Every case gets its own ScopedTemporaryHome, so no file carries over
 * from one case to the next. The defaults are 824 x 392 and a preset folder under the home's
 * .local/share.
 */
#include "PluginTestSupport.h"
#include "plugin/PluginStateFormat.h"

#include <gtest/gtest.h>

using namespace PluginTestSupport;

namespace
{
    std::unique_ptr<juce::XmlElement> readSettings (const ScopedTemporaryHome& home)
    {
        // Null when the file is missing or is not parsable XML.
        return juce::parseXML (home.getSettingsFile());
    }

    void writeSettings (const ScopedTemporaryHome& home, const juce::String& text)
    {
        const auto file = home.getSettingsFile();
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on
        // after a failure here.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::String defaultPresetFolder (const ScopedTemporaryHome& home)
    {
        // This is the default folder as a full path string; the tests compare it with both the
        // processor's presetLocation and the stored attribute.
        return home.getFolder().getChildFile (".local/share/Audio/Presets/VEK-Plugins/Tavrel_free").getFullPathName();
    }
}

TEST (Settings, FirstRunCreatesTheFileWithTheDefaults)
{
    ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    // Waits for the first-run write, so the file is there to be read below.
    ASSERT_TRUE (settingsWritten (processor));

    const auto settings = readSettings (home);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "TAVRELFREE");
    // The count and the indices pin down that a first run writes exactly these three attributes,
    // in this order.
    ASSERT_EQ (settings->getNumAttributes(), 3);
    EXPECT_EQ (settings->getAttributeName (0), "presetLocation");
    EXPECT_EQ (settings->getAttributeName (1), "window_width");
    EXPECT_EQ (settings->getAttributeName (2), "window_height");
    EXPECT_EQ (settings->getStringAttribute ("presetLocation"), defaultPresetFolder (home));
    EXPECT_EQ (settings->getIntAttribute ("window_width"), 824);
    EXPECT_EQ (settings->getIntAttribute ("window_height"), 392);
    EXPECT_TRUE (home.getSettingsFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    EXPECT_EQ (processor.presetLocation.toString(), defaultPresetFolder (home));
    EXPECT_EQ (processor.windowWidth, 824);
    EXPECT_EQ (processor.windowHeight, 392);
    // The default preset folder is only recorded; it is not created.
    EXPECT_FALSE (juce::File (defaultPresetFolder (home)).exists());
}

TEST (Settings, StoredSizesAreReadAndKeptWithinTheEditorLimits)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int width;
        int height;
        // This can differ from width and height. In "same width, other height" the processor
        // derives 392 from width 824, but the file keeps 500.
        int storedWidth; // in the file afterwards
        int storedHeight;
    };

    // The height follows the width at 824:392. For example, 1648 gives 784, and 1030 gives 490. A
    // width of 100 is raised to 412, giving 196, and 9000 is lowered to 8240, giving 3920. A zero,
    // missing or unreadable width falls back to 824 x 392.
    const Case cases[] = {
        { "larger size", "window_width=\"1030\" window_height=\"490\"", 1030, 490, 1030, 490 },
        { "same width, other height", "window_width=\"824\" window_height=\"500\"", 824, 392, 824, 500 },
        { "zero width", "window_width=\"0\" window_height=\"700\"", 824, 392, 824, 392 },
        { "no size", "", 824, 392, 824, 392 },
        { "not a number", "window_width=\"wide\" window_height=\"490\"", 824, 392, 824, 392 },
        { "off the aspect ratio", "window_width=\"1648\" window_height=\"100\"", 1648, 784, 1648, 784 },
        { "too small", "window_width=\"100\" window_height=\"50\"", 412, 196, 412, 196 },
        { "too large", "window_width=\"9000\" window_height=\"5\"", 8240, 3920, 8240, 3920 },
        { "signed, with blanks", "window_width=\" +1030 \" window_height=\"490\"", 1030, 490, 1030, 490 },
        { "height not a whole number", "window_width=\"1030\" window_height=\"1e9\"", 1030, 490, 1030, 490 },
        // Not whole numbers: treated as missing, not read by their first digits or their size.
        { "exponent form", "window_width=\"1e9\" window_height=\"490\"", 824, 392, 824, 392 },
        { "fraction", "window_width=\"1030.5\" window_height=\"490\"", 824, 392, 824, 392 },
        { "hexadecimal", "window_width=\"0x406\" window_height=\"490\"", 824, 392, 824, 392 },
        { "beyond int", "window_width=\"99999999999\" window_height=\"5\"", 824, 392, 824, 392 },
        { "far beyond int", "window_width=\"99999999999999999999\" window_height=\"5\"", 824, 392, 824, 392 },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        // presetLocation "/p" is fixed in every case, so the check at 148 shows the folder
        // survives even when the size is rejected.
        writeSettings (home, juce::String ("<?xml version=\"1.0\"?>\n<TAVRELFREE presetLocation=\"/p\" ") + c.attributes + "/>");

        Tavrel_freeAudioProcessor processor;
        ASSERT_TRUE (settingsWritten (processor)) << c.name;

        EXPECT_EQ (processor.windowWidth, c.width) << c.name;
        EXPECT_EQ (processor.windowHeight, c.height) << c.name;
        EXPECT_EQ (processor.presetLocation.toString(), "/p") << c.name;

        const auto settings = readSettings (home);
        ASSERT_NE (settings, nullptr) << c.name;
        EXPECT_EQ (settings->getIntAttribute ("window_width"), c.storedWidth) << c.name;
        EXPECT_EQ (settings->getIntAttribute ("window_height"), c.storedHeight) << c.name;
    }
}

TEST (Settings, AChangedWindowSizeIsWrittenAndReadBack)
{
    ScopedTemporaryHome home;
    {
        Tavrel_freeAudioProcessor processor;
        processor.windowWidth = 1648;
        processor.windowHeight = 784;
        processor.presetLocation = "/my/presets";
        // The inner scope destroys the processor after its save, so the file and the instance
        // reopened below show what it wrote.
        EXPECT_TRUE (saveAndWaitForTheAttempt (processor));
    }

    const auto settings = readSettings (home);
    EXPECT_EQ (settings->getIntAttribute ("window_width"), 1648);
    EXPECT_EQ (settings->getIntAttribute ("window_height"), 784);
    EXPECT_EQ (settings->getStringAttribute ("presetLocation"), "/my/presets");

    Tavrel_freeAudioProcessor reopened;
    EXPECT_EQ (reopened.windowWidth, 1648);
    EXPECT_EQ (reopened.windowHeight, 784);
    EXPECT_EQ (reopened.presetLocation.toString(), "/my/presets");
}

TEST (Settings, RewritesKeepOtherAttributesChildrenAndAForeignRoot)
{
    ScopedTemporaryHome home;
    // A foreign root tag, an extra attribute and a child element: the save below must update the
    // width in place and keep all the rest.
    writeSettings (home, "<OTHER extra=\"kept\" presetLocation=\"/p\" window_width=\"1030\" window_height=\"490\"><child/></OTHER>");

    Tavrel_freeAudioProcessor processor;
    processor.windowWidth = 2060;
    processor.windowHeight = 980;
    EXPECT_TRUE (saveAndWaitForTheAttempt (processor));

    const auto settings = readSettings (home);
    EXPECT_EQ (settings->getTagName(), "OTHER");
    EXPECT_EQ (settings->getStringAttribute ("extra"), "kept");
    EXPECT_NE (settings->getChildByName ("child"), nullptr);
    EXPECT_EQ (settings->getIntAttribute ("window_width"), 2060);
}

TEST (Settings, AnUnreadableOrMalformedFileIsTreatedAsMissing)
{
    struct Case
    {
        const char* name;
        juce::String contents;
    };

    // The DOCTYPE case defines an entity holding 1030, yet the expected width stays 824. The
    // "binary" case gives bytes that are not valid UTF-8.
    const Case cases[] = {
        { "truncated", fixture ("settings/truncated-settings-file.settings").loadFileAsString() },
        { "empty", "" },
        { "document type", "<!DOCTYPE x [<!ENTITY big \"1030\">]><TAVRELFREE window_width=\"&big;\"/>" },
        { "binary", juce::String::fromUTF8 ("\x01\x02\xff\xfe", 4) },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        writeSettings (home, c.contents);

        Tavrel_freeAudioProcessor processor;
        ASSERT_TRUE (settingsWritten (processor)) << c.name;

        EXPECT_EQ (processor.windowWidth, 824) << c.name;
        EXPECT_EQ (processor.windowHeight, 392) << c.name;
        EXPECT_EQ (processor.presetLocation.toString(), defaultPresetFolder (home)) << c.name;

        const auto settings = readSettings (home);
        ASSERT_NE (settings, nullptr) << c.name;
        EXPECT_EQ (settings->getStringAttribute ("presetLocation"), defaultPresetFolder (home)) << c.name;
        EXPECT_EQ (settings->getIntAttribute ("window_width"), 824) << c.name;

        // A save over the same bad contents, written again, must replace them too: the width 1030
        // must reach the file.
        processor.windowWidth = 1030;
        writeSettings (home, c.contents);
        EXPECT_TRUE (saveAndWaitForTheAttempt (processor)) << c.name;
        EXPECT_EQ (readSettings (home)->getIntAttribute ("window_width"), 1030) << c.name;
    }
}

TEST (Settings, AFolderWhereTheFileShouldBeDoesNotStopThePlugin)
{
    ScopedTemporaryHome home;
    // A child file turns the settings path into a folder. The save's result is ignored because it
    // cannot write there. Only the processor's defaults and the untouched folder are checked.
    ASSERT_TRUE (home.getSettingsFile().getChildFile ("occupied").create());

    Tavrel_freeAudioProcessor processor;
    saveAndWaitForTheAttempt (processor);

    EXPECT_EQ (processor.windowWidth, 824);
    EXPECT_TRUE (home.getSettingsFile().isDirectory());
}

// JUCE writes every character beyond ASCII as a reference ("&#233;" for the two bytes of "é") and
// a file name's bytes that are not UTF-8 as characters XML cannot carry ("&#2097151;"): what the
// plug-in writes must still be a file its reader takes, or the next start would lose the window
// size with it. A path that cannot be stored gives way to the default folder; what cannot be kept
// of a file without making it too large to read is dropped.
TEST (Settings, WrittenFilesReadBackWithTheWindowSize)
{
    // These cases treat 32768 characters as the longest path that is stored.
    const auto storedPathLength = 32768;
    // One four-byte UTF-8 character repeated after the slash, giving a path as long as stored,
    // made of the characters written longest.
    const auto longestStoredPath = "/" + juce::String::repeatedString (juce::String::fromUTF8 ("\xF4\x8F\xBF\xBF"), storedPathLength - 1);
    // Each two-byte character is written as a six-byte reference. maxDocumentSize / 3 copies
    // therefore come to about twice maxDocumentSize once written.
    const auto tooLargeOnceWritten = juce::String::repeatedString (juce::String::fromUTF8 ("\xC3\xA9"), (int) PluginStateFormat::maxDocumentSize / 3);

    struct Case
    {
        const char* name;
        juce::String location, extra, children; // in the file at the start
        juce::String chosenFolder;              // then chosen, if any
        juce::String expectedLocation;          // empty for the default folder
    };

    const Case cases[] = {
        { "a chosen folder whose name is not UTF-8", "/p", {}, {}, juce::String::fromUTF8 ("/presets/Lead \xF7\xBF\xBF\xBF"), {} },
        { "a chosen path longer than a path is stored", "/p", {}, {}, "/" + juce::String::repeatedString ("a", storedPathLength), {} },
        { "a chosen path of the characters written longest, as long as stored", "/p", {}, {}, longestStoredPath, longestStoredPath },
        { "a stored path far longer than a path is stored", tooLargeOnceWritten, {}, {}, {}, {} },
        { "another attribute that comes out too large", "/p", " extra=\"" + tooLargeOnceWritten + "\"", {}, {}, "/p" },
        { "text that comes out too large", "/p", {}, tooLargeOnceWritten, {}, "/p" },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        writeSettings (home, "<TAVRELFREE presetLocation=\"" + c.location + "\" window_width=\"1236\" window_height=\"588\""
                                 + c.extra + ">" + c.children + "</TAVRELFREE>");
        {
            Tavrel_freeAudioProcessor processor;

            // Cases with no chosen folder only open and close the processor, so whatever its
            // start-up does to the file is what gets checked.
            if (c.chosenFolder.isNotEmpty())
            {
                processor.presetLocation = c.chosenFolder;
                EXPECT_TRUE (saveAndWaitForTheAttempt (processor)) << c.name;
            }
        }

        // The plug-in's own reader, not just juce::parseXML, must accept what was written, or the
        // next start would lose the window size.
        EXPECT_NE (PluginStateFormat::parseXmlFile (home.getSettingsFile()), nullptr) << c.name;

        Tavrel_freeAudioProcessor reopened;
        EXPECT_EQ (reopened.windowWidth, 1236) << c.name;
        EXPECT_EQ (reopened.windowHeight, 588) << c.name;
        // An empty expectedLocation stands for the default folder of this case's home.
        EXPECT_TRUE (reopened.presetLocation.toString() == (c.expectedLocation.isEmpty() ? defaultPresetFolder (home) : c.expectedLocation))
            << c.name;
    }
}
