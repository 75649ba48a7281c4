#include "PluginTestSupport.h"
#include "common/Watchdog.h"
#include "gui/panels/PresetFiles.h"
#include "plugin/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PluginTestSupport;

// Crafted files that crashed the plug-in, slowed every later save, or loaded silently with
// values read as 0. Each is loaded as a preset file and as the host's state block.
namespace
{
    juce::MemoryBlock blockOfText (const void* text, size_t numBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) numBytes);
        out.write (text, numBytes);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock blockOfText (const juce::String& text)
    {
        return blockOfText (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::String textOfBlock (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    enum class Route { preset, hostState };

    const char* nameOf (Route route) { return route == Route::preset ? "preset" : "host state"; }

    Tavrel_freeAudioProcessor::LoadResult load (Tavrel_freeAudioProcessor& processor, Route route, const juce::File& file)
    {
        if (route == Route::preset)
            return processor.loadPresetFile (file);

        const auto text = fileContents (file);
        const auto block = blockOfText (text.getData(), text.getSize());
        return processor.restoreState (block.getData(), (int) block.getSize());
    }

    // Every snapshot value of a saved state is a parameter's value from 0 to 1, written as a
    // plain number.
    void expectOnlyParameterValuesInSnapshots (const juce::MemoryBlock& saved, const juce::StringArray& ids,
                                               const juce::String& what)
    {
        const auto state = juce::parseXML (textOfBlock (saved));
        ASSERT_NE (state, nullptr) << what;
        const auto* snapshots = state->getChildByName ("snapshot");
        ASSERT_NE (snapshots, nullptr) << what;

        for (const auto* snapshot : snapshots->getChildIterator())
            for (int i = 0; i < snapshot->getNumAttributes(); ++i)
            {
                const auto& value = snapshot->getAttributeValue (i);
                EXPECT_TRUE (ids.contains (snapshot->getAttributeName (i))) << what << ": " << snapshot->getAttributeName (i);
                EXPECT_TRUE (value.containsOnly ("0123456789.e-") && value.getDoubleValue() >= 0.0 && value.getDoubleValue() <= 1.0)
                    << what << ": " << value;
            }
    }

    // A processor whose every row, snapshot, name and path differs from the defaults.
    void moveEverything (Tavrel_freeAudioProcessor& processor)
    {
        for (int row = 0; row < ParameterTable::numParameters; ++row)
            processor.setParameterValue (row, (float) ((row * 3) % 10) / 10.0f);

        processor.copySnapshot();
        processor.setParameterValue (0, 0.75f);
        processor.presetName = "Moved";
        processor.currentPresetPath = "/presets/Moved.vekpreset";
    }
}

TEST (HostileFiles, Base64NamesAndValuesAreNeverDecoded)
{
    const char* files[] = {
        "state/base64-name-negative-size.vekpreset",    // once an uncaught bad_alloc
        "state/base64-name-huge-size.vekpreset",        // once 2 GB to load and 1.3 GB to save
        "state/base64-out-of-range-snapshot-value.vekpreset", // once smuggled a 4 into a snapshot
    };

    for (const auto route : { Route::preset, Route::hostState })
        for (const auto* file : files)
        {
            const auto what = juce::String (nameOf (route)) + " " + file;
            Tavrel_freeAudioProcessor processor;

            EXPECT_NO_THROW (load (processor, route, fixture (file))) << what;

            const auto saved = stateOf (processor);
            EXPECT_LT (saved.getSize(), (size_t) 8000) << what;
            EXPECT_FALSE (textOfBlock (saved).contains ("base64")) << what;
            expectOnlyParameterValuesInSnapshots (saved, processor.parameterIds, what);

            for (const auto index : { 0, 1 })
            {
                processor.switchSnapshot (index);

                for (auto value : allNormalisedValues (processor))
                    EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << what;
            }
        }
}

TEST (HostileFiles, ADocumentThatIsNotWellFormedIsRejectedWholeAndChangesNothing)
{
    const char* files[] = {
        "state/ends-inside-start-tag.vekpreset",
        "state/unquoted-attribute-value.vekpreset", // once zeroed input level, dry and wet
        "state/markup-inside-tag.vekpreset",
    };

    for (const auto route : { Route::preset, Route::hostState })
        for (const auto* file : files)
        {
            const auto what = juce::String (nameOf (route)) + " " + file;
            Tavrel_freeAudioProcessor processor;
            moveEverything (processor);
            const auto before = stateOf (processor);

            const auto result = load (processor, route, fixture (file));

            EXPECT_FALSE (result.accepted) << what;
            EXPECT_EQ (stateOf (processor), before) << what;
        }
}

// JUCE's parser never returned from a processing instruction followed by text (found by the
// settings file's fuzz target).
TEST (HostileFiles, ADocumentJucesParserWouldNeverFinishIsRefusedAtOnce)
{
    const auto file = fixture ("state/processing-instruction-before-text.vekpreset");

    for (const auto route : { Route::preset, Route::hostState })
    {
        Tavrel_freeAudioProcessor processor;
        Tavrel_freeAudioProcessor::LoadResult result;

        const auto inTime = finishesWithin (std::chrono::seconds (30), [&] { result = load (processor, route, file); }, [&]
        {
            std::fprintf (stderr, "loading %s as a %s does not end\n", file.getFullPathName().toRawUTF8(), nameOf (route));
            std::_Exit (1);
        });

        EXPECT_TRUE (inTime) << nameOf (route);
        EXPECT_FALSE (result.accepted) << nameOf (route);
    }
}

TEST (HostileFiles, NoCutOfASavedStateLoads)
{
    Tavrel_freeAudioProcessor source;
    moveEverything (source);
    const auto text = textOfBlock (stateOf (source));
    const auto* bytes = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();

    Tavrel_freeAudioProcessor processor;
    const auto before = stateOf (processor);
    std::vector<size_t> acceptedCuts;

    for (size_t cut = 1; cut < length; ++cut)
    {
        const auto block = blockOfText (bytes, cut);

        if (processor.restoreState (block.getData(), (int) block.getSize()).accepted)
            acceptedCuts.push_back (cut);
    }

    EXPECT_TRUE (acceptedCuts.empty()) << acceptedCuts.size() << " of " << length - 1 << " cuts loaded, the first at byte "
                                       << (acceptedCuts.empty() ? 0 : acceptedCuts.front());
    EXPECT_EQ (stateOf (processor), before);

    const auto whole = blockOfText (bytes, length);
    EXPECT_TRUE (processor.restoreState (whole.getData(), (int) whole.getSize()).accepted);
}

TEST (HostileFiles, NumbersWithOverflowingExponentsAreRejected)
{
    const char* files[] = {
        "state/exponent-overflow.vekpreset",          // once read as 0.5
        "state/exponent-overflow-wrapping.vekpreset", // once read as 0.05
    };

    for (const auto route : { Route::preset, Route::hostState })
        for (const auto* file : files)
        {
            const auto what = juce::String (nameOf (route)) + " " + file;
            Tavrel_freeAudioProcessor processor;
            setFromHost (processor, "output_dry", 0.3f);

            const auto result = load (processor, route, fixture (file));

            EXPECT_TRUE (result.accepted) << what;
            EXPECT_EQ (result.rejectedValues, 1) << what;
            EXPECT_EQ (normalisedValue (processor, "output_dry"), 0.3f) << what;
            EXPECT_EQ (normalisedValue (processor, "input_level"), 0.5f) << what;
            EXPECT_EQ (normalisedValue (processor, "output_wet"), 0.5f) << what;
        }
}

// Unknown children and attributes inside the snapshots were kept and rebuilt on every save, at a
// cost that grew with the square of their number.
TEST (HostileFiles, PaddingInsideTheSnapshotsIsNotKept)
{
    Tavrel_freeAudioProcessor source;
    moveEverything (source);
    const auto saved = stateOf (source);
    const auto text = textOfBlock (saved);

    juce::String extraAttributes;

    for (int i = 0; i < 5000; ++i)
        extraAttributes << " pad" << i << "=\"1\"";

    const juce::String paddings[] = {
        text.replace ("<snapshot>", "<snapshot>" + juce::String::repeatedString ("<pad/>", 100000)),
        text.replace ("<snap_a ", "<snap_a" + extraAttributes + " "),
        text.replace ("</snapshot>", "<snap_a/><pad><snap_b/></pad></snapshot>"),
    };

    for (const auto& padded : paddings)
    {
        Tavrel_freeAudioProcessor processor;
        const auto block = blockOfText (padded);

        EXPECT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()).snapshotsTaken);
        EXPECT_EQ (stateOf (processor), saved);
    }
}

TEST (HostileFiles, PresetPathsThatAreNotRegularFilesAreRefusedAtOnce)
{
    ScopedTemporaryHome home;
    const auto fifo = home.getFolder().getChildFile ("fifo.vekpreset");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = home.getFolder().getChildFile ("folder.vekpreset");
    ASSERT_TRUE (folder.createDirectory());
    const auto linkToZero = home.getFolder().getChildFile ("zero.vekpreset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, false));

    const juce::File cases[] = { fifo, folder, linkToZero, juce::File ("/dev/zero"), juce::File ("/dev/null") };

    for (const auto& file : cases)
    {
        Tavrel_freeAudioProcessor processor;
        Tavrel_freeAudioProcessor::LoadResult result;

        const auto inTime = finishesWithin (std::chrono::seconds (30), [&] { result = processor.loadPresetFile (file); }, [&]
        {
            // Release a reader blocked on the FIFO; nothing releases one reading a device.
            if (file == fifo)
                ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
            else
            {
                std::fprintf (stderr, "loading %s as a preset does not end\n", file.getFullPathName().toRawUTF8());
                std::_Exit (1);
            }
        });

        EXPECT_TRUE (inTime) << file.getFullPathName();
        EXPECT_FALSE (result.accepted) << file.getFullPathName();
    }
}

// A host's state block is the same document as a preset file and is held to the same size: the
// largest document a preset file may hold loads both ways, one byte more loads neither way and
// changes nothing.
TEST (HostileFiles, AStateBlockLargerThanAPresetFileMayBeIsRefused)
{
    Tavrel_freeAudioProcessor source;
    moveEverything (source);
    const auto document = textOfBlock (stateOf (source));
    const auto largest = PluginStateFormat::maxDocumentSize;
    ASSERT_LT ((size_t) document.getNumBytesAsUTF8(), largest);

    // The document followed by blanks, `size` bytes in all.
    const auto padded = [&document] (size_t size)
    {
        return document + juce::String::repeatedString (" ", (int) (size - document.getNumBytesAsUTF8()));
    };

    struct Case { const char* name; size_t size; bool accepted; };

    const Case cases[] = {
        { "as large as a preset file may be", largest, true },
        { "one byte larger", largest + 1, false },
    };

    ScopedTemporaryHome home;
    const auto file = home.getFolder().getChildFile ("padded.vekpreset");

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (padded (c.size)));

        for (const auto route : { Route::preset, Route::hostState })
        {
            Tavrel_freeAudioProcessor processor;
            const auto before = stateOf (processor);

            EXPECT_EQ (load (processor, route, file).accepted, c.accepted) << c.name << ", " << nameOf (route);

            if (! c.accepted)
            {
                EXPECT_EQ (stateOf (processor), before) << c.name << ", " << nameOf (route);
            }
        }
    }

    // The document a block holds counts, up to the zero byte that ends it, not the length its
    // header claims.
    const auto claimingHugeLength = [] (const juce::String& text)
    {
        auto block = blockOfText (text);
        const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) std::numeric_limits<int>::max());
        block.copyFrom (&huge, 4, sizeof (huge));
        return block;
    };

    const Case claimingCases[] = {
        { "plain state", document.getNumBytesAsUTF8(), true },
        { "largest document", largest, true },
        { "one byte larger", largest + 1, false },
    };

    for (const auto& c : claimingCases)
    {
        Tavrel_freeAudioProcessor processor;
        const auto block = claimingHugeLength (padded (c.size));
        EXPECT_EQ (processor.restoreState (block.getData(), (int) block.getSize()).accepted, c.accepted)
            << c.name << ", its header claiming the largest length";
    }
}

namespace
{
    // A state document with the delay time at 0.123 and the given attributes and children, padded
    // with blanks after its element to the largest size a document may have.
    std::string largestDocument (const std::string& attributes, const std::string& children = {})
    {
        auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRELFREE pluginVersion=\"112\"" + attributes
                    + " simple_delaytime=\"0.123\"" + (children.empty() ? "/>" : ">" + children + "</TAVRELFREE>");
        EXPECT_LE (text.size(), PluginStateFormat::maxDocumentSize);
        text.resize (PluginStateFormat::maxDocumentSize, ' ');
        return text;
    }

    // The processor's state saved one way (as the host's block or as the editor writes a preset
    // file) and loaded the same way into another processor.
    Tavrel_freeAudioProcessor::LoadResult saveAndLoad (Tavrel_freeAudioProcessor& source, Route route,
                                                       Tavrel_freeAudioProcessor& target, const juce::File& scratch)
    {
        if (route == Route::preset)
        {
            juce::String failure;
            EXPECT_TRUE (PresetFiles::write (source.createStateXml(), scratch, failure)) << failure;
            return target.loadPresetFile (scratch);
        }

        const auto block = stateOf (source);
        return target.restoreState (block.getData(), (int) block.getSize());
    }

    // Loaded one way and saved the other, so each way is taken in and given out.
    constexpr std::pair<Route, Route> crossedRoutes[] = { { Route::preset, Route::hostState },
                                                          { Route::hostState, Route::preset } };

    constexpr float delayTime = 0.123f;
    constexpr int keptNameLength = 1024;
    constexpr int keptPathLength = 32768;
}

// JUCE writes every character outside ASCII as a character reference ("&#233;" for the two bytes
// of "é"), a quote as "&quot;" and a line break as "&#10;": a document the reader takes could come
// back up to six times as large, beyond what the reader takes.
TEST (HostileFiles, TheLargestDocumentsSaveAsDocumentsThatLoadAgain)
{
    struct Case
    {
        const char* name;
        std::string inDocument; // one character as the document holds it
        juce::String character; // what it reads as
        char quote;
    };

    const Case cases[] = {
        { "2-byte characters", "\xC3\xA9", juce::String::fromUTF8 ("\xC3\xA9"), '"' },
        { "3-byte characters", "\xEF\xBF\xBD", juce::String::fromUTF8 ("\xEF\xBF\xBD"), '"' },
        { "4-byte characters", "\xF4\x8F\xBF\xBF", juce::String::fromUTF8 ("\xF4\x8F\xBF\xBF"), '"' },
        { "quotes in single-quoted values", "\"", "\"", '\'' },
        { "greater-than signs", ">", ">", '"' },
        { "line breaks", "\n", "\n", '"' },
        { "tabs", "\t", "\t", '"' },
    };

    ScopedTemporaryHome home;
    const auto input = home.getFolder().getChildFile ("largest.vekpreset");
    const auto saved = home.getFolder().getChildFile ("saved.vekpreset");

    for (const auto& c : cases)
    {
        // The name and the path share the room.
        const auto count = PluginStateFormat::maxDocumentSize / 2 / c.inDocument.size() - 100;
        const auto quoted = [&c] (const std::string& text) { return c.quote + text + c.quote; };
        ASSERT_TRUE (input.replaceWithData (largestDocument (" presetName=" + quoted (repeated (c.inDocument, count))
                                                             + " lastPresetFolder=" + quoted ("/" + repeated (c.inDocument, count)))
                                                .data(),
                                            PluginStateFormat::maxDocumentSize));

        for (const auto& [from, to] : crossedRoutes)
        {
            const auto what = juce::String (c.name) + ", from a " + nameOf (from) + " to a " + nameOf (to);
            Tavrel_freeAudioProcessor loaded, reloaded;
            ASSERT_TRUE (load (loaded, from, input).accepted) << what;

            EXPECT_TRUE (saveAndLoad (loaded, to, reloaded, saved).accepted) << what;
            EXPECT_EQ (normalisedValue (reloaded, "simple_delaytime"), delayTime) << what;
            EXPECT_EQ (reloaded.presetName.toString(), juce::String::repeatedString (c.character, keptNameLength)) << what;
            EXPECT_EQ (reloaded.currentPresetPath, juce::String()) << what;
        }
    }
}

// A snapshot value may stand among blanks, which JUCE writes back as "&#10;" and the like.
TEST (HostileFiles, SnapshotValuesAmongBlanksSaveAsDocumentsThatLoadAgain)
{
    const auto padding = repeated ("\n\t", PluginStateFormat::maxDocumentSize / 2 / 70 / 2 - 20);
    ParameterTable table;
    buildParameterTable (table);
    std::string values;

    for (const auto& id : table.ids)
        values += " " + id.toStdString() + "=\"" + padding + "0.123" + padding + "\"";

    ScopedTemporaryHome home;
    const auto input = home.getFolder().getChildFile ("largest.vekpreset");
    const auto saved = home.getFolder().getChildFile ("saved.vekpreset");
    ASSERT_TRUE (input.replaceWithData (largestDocument ("", "<snapshot><snap_a" + values + "/><snap_b" + values + "/></snapshot>").data(),
                                        PluginStateFormat::maxDocumentSize));

    for (const auto& [from, to] : crossedRoutes)
    {
        const auto what = juce::String ("from a ") + nameOf (from) + " to a " + nameOf (to);
        Tavrel_freeAudioProcessor loaded, reloaded;
        ASSERT_TRUE (load (loaded, from, input).snapshotsTaken) << what;

        EXPECT_TRUE (saveAndLoad (loaded, to, reloaded, saved).snapshotsTaken) << what;
        EXPECT_EQ (normalisedValue (reloaded, "simple_delaytime"), delayTime) << what;
        reloaded.switchSnapshot (1);
        EXPECT_EQ (normalisedValue (reloaded, "simple_delaytime"), delayTime) << what;
    }
}

// Names and paths as long as real ones get, of the characters JUCE writes longest, come back as
// they were, and so do the longest a state keeps. A longer name is cut, a longer path left out.
// A file or folder name holding bytes that are not UTF-8 reaches the name or path as characters
// XML cannot carry (JUCE decodes "\xF7\xBF\xBF\xBF" to U+1FFFFF).
TEST (HostileFiles, NamesAndPathsComeBackWholeUpToTheirLimits)
{
    const auto fourByte = juce::String::fromUTF8 ("\xF4\x8F\xBF\xBF"); // U+10FFFF, written "&#1114111;"
    const auto notUtf8 = juce::String::fromUTF8 ("Lead \xF7\xBF\xBF\xBF");

    struct Case
    {
        const char* name;
        juce::String presetName, path;
        juce::String expectedName, expectedPath;
    };

    // 255 and 4095 bytes: the longest file name and path Linux allows.
    const auto realName = juce::String::repeatedString (fourByte, 63) + "abc";
    const auto realPath = "/" + juce::String::repeatedString (fourByte, 1019) + "/\"'<>&.vekpreset";
    const auto longestName = juce::String::repeatedString (fourByte, keptNameLength);
    const auto longestPath = "/" + juce::String::repeatedString ("a", keptPathLength - 1);

    const Case cases[] = {
        { "as long as real ones", realName, realPath, realName, realPath },
        { "as long as a state keeps", longestName, longestPath, longestName, longestPath },
        { "one character longer", longestName + fourByte, longestPath + "a", longestName, {} },
        { "from bytes that are not UTF-8", notUtf8, "/presets/" + notUtf8 + "/Slap.vekpreset",
          juce::String::fromUTF8 ("Lead \xEF\xBF\xBD"), {} },
    };

    ScopedTemporaryHome home;
    const auto saved = home.getFolder().getChildFile ("saved.vekpreset");

    for (const auto& c : cases)
        for (const auto route : { Route::preset, Route::hostState })
        {
            const auto what = juce::String (c.name) + ", " + nameOf (route);
            Tavrel_freeAudioProcessor source, reloaded;
            setFromHost (source, "simple_delaytime", delayTime);
            source.setPresetName (c.presetName);
            source.currentPresetPath = c.path;

            EXPECT_TRUE (saveAndLoad (source, route, reloaded, saved).accepted) << what;
            EXPECT_EQ (normalisedValue (reloaded, "simple_delaytime"), delayTime) << what;
            EXPECT_EQ (reloaded.presetName.toString(), c.expectedName) << what;
            EXPECT_EQ (reloaded.currentPresetPath, c.expectedPath) << what;
        }
}
