#include "PluginTestSupport.h"
#include "common/AllocationCounter.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/StrictXmlChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    bool isWellFormed (const std::string& text)
    {
        return StrictXmlChecker::isWellFormed (text.data(), text.size());
    }

    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<e>";

        for (int i = 0; i < depth; ++i)
            text += "</e>";

        return text;
    }

    // An element "a" with attributes of `count` different names.
    std::string withAttributes (int count)
    {
        std::string text = "<a";

        for (int i = 0; i < count; ++i)
            text += " n" + std::to_string (i) + "=\"\"";

        return text + "/>";
    }

    // `count` empty children, all named alike or each named anew.
    std::string withChildren (int count, bool distinctNames)
    {
        std::string text = "<a>";

        for (int i = 0; i < count; ++i)
            text += distinctNames ? "<c" + std::to_string (i) + "/>" : "<c/>";

        return text + "</a>";
    }
}

TEST (StrictXml, WellFormedDocumentsPass)
{
    const std::string cases[] = {
        "<a/>",
        "<a></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<TAVRELFREE x=\"1\"\n    y=\"2\">\n  <snapshot/>\n</TAVRELFREE>\n",
        "<?xml version='1.0' standalone='yes'?><a/>",
        "<a x=\"1\" y='2' z = \"3\"/>",
        "<a x=\"&lt;&gt;&amp;&apos;&quot;&#65;&#x41;&#233;&#1114111;\"/>",
        "<a x=\"&#1;&#10;&#9;\">&#7;</a>", // how JUCE writes control characters
        "<a x='say \"hi\"' y=\"it's > 1\"/>",
        "<a>text &amp; more<b/><!-- note --><![CDATA[<x>&]]></a>",
        "<!-- before --><?pi?>\n<a/>\n<!-- after -->  ",
        "<ns:a ns:b=\"1\" _c.d-e=\"2\"></ns:a >",
        "<\xC3\xA9l\xC3\xA9ment attribut=\"\xE6\x97\xA5\xF0\x9F\x98\x80\"/>",
        "<a>\r\n\t</a>",
        nested (StrictXmlChecker::maxNesting),
        withAttributes (StrictXmlChecker::maxDistinctNames - 1),
        withChildren (StrictXmlChecker::maxDistinctNames - 1, true),
        withChildren (200000, false),
    };

    for (const auto& text : cases)
        EXPECT_TRUE (isWellFormed (text)) << text.substr (0, 200);
}

TEST (StrictXml, DocumentsThatAreNotWellFormedOrNotOursFail)
{
    const std::string cases[] = {
        "",
        "   ",
        "text",
        "<a>",                                    // ends early
        "<a x=\"1\"",                             // ends inside the start tag
        "<a x=\"1",                               // ends inside a value
        "<a x=1/>",                               // value without quotes
        "<a x=\"1\" <?pi?> y=\"2\"/>",            // markup inside a tag
        "<a x=\"1\" <!-- c --> y=\"2\"/>",
        "<a x=\"1\"y=\"2\"/>",                    // no space between attributes
        "<a x=\"1\" x=\"2\"/>",                   // the same attribute twice
        "<a x/>",
        "<a x=\"<\"/>",
        "<a></b>",                                // end tag does not match
        "<a><b></a></b>",
        "<a/><b/>",                               // two document elements
        "<a/>text",
        "<a/><![CDATA[x]]>",
        "< a/>",
        "<a/ >",
        "<1a/>",
        "<-a/>",
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a>&unknown;</a>",
        "<a>&AMP;</a>",
        "<a>&amp</a>",
        "<a>&#0;</a>",
        "<a>&#;</a>",
        "<a>&#X41;</a>",
        "<a x=\"&#x110000;\"/>",
        "<a x=\"&#00000065;\"/>",                 // longer than JUCE reads right
        "<a>]]></a>",
        "<a><!-- a -- b --></a>",
        "<a><!-- a ---></a>",
        "<a><?xml version=\"1.0\"?></a>",
        "<a><?pi data?>text</a>",                 // JUCE's parser never ends on these
        "<a>text<?pi?><b/></a>",
        "<a><!ELEMENT a ANY></a>",
        " <?xml version=\"1.0\"?><a/>",           // declaration not at the start
        "<?xml version=\"2.0\"?><a/>",
        "<?xml encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
        "<?xml version=\"1.0\"><a/>",
        "<a>\x01</a>",                            // a control character as such
        "<a x=\"\x1f\"/>",
        "<a>\xC3(</a>",                           // invalid UTF-8
        "<a>\xC0\xAF</a>",                        // overlong
        "<a>\xED\xA0\x80</a>",                    // a surrogate
        "<a>\xEF\xBF\xBE</a>",                    // U+FFFE
        "<a>\xF4\x90\x80\x80</a>",                // beyond U+10FFFF
        "<a>\xE6\x97</a>",                        // cut sequence
        std::string ("<a>\0</a>", 8),
        nested (StrictXmlChecker::maxNesting + 1),
        withAttributes (StrictXmlChecker::maxDistinctNames),
        withChildren (StrictXmlChecker::maxDistinctNames, true),
    };

    for (const auto& text : cases)
        EXPECT_FALSE (isWellFormed (text)) << text.substr (0, 200);

    EXPECT_FALSE (StrictXmlChecker::isWellFormed (nullptr, 0));
}

TEST (StrictXml, ParseXmlGivesJuceElementsOnlyForWellFormedDocuments)
{
    const auto element = PluginStateFormat::parseXml (juce::String::fromUTF8 (
        "\xEF\xBB\xBF<TAVRELFREE presetName=\"a &amp; b &#233; &#1;\"><!-- c --><snapshot/></TAVRELFREE>"));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("presetName"), juce::String::fromUTF8 ("a & b \xC3\xA9 \x01"));
    EXPECT_NE (element->getChildByName ("snapshot"), nullptr);

    EXPECT_EQ (PluginStateFormat::parseXml (juce::String ("<TAVRELFREE input_level=0.5 output_dry=\"1\"/>")), nullptr);
    EXPECT_EQ (PluginStateFormat::parseXml (nullptr, 10), nullptr);
}

TEST (StrictNumbers, OnlyWholeFiniteNumbersAreRead)
{
    struct Accepted
    {
        const char* text;
        double value;
    };

    const Accepted accepted[] = {
        { "0", 0.0 }, { "1", 1.0 }, { "0.5", 0.5 }, { " 0.25\t", 0.25 }, { "+0.5", 0.5 }, { "-2", -2.0 },
        { "5e-1", 0.5 }, { "5E-1", 0.5 }, { ".5", 0.5 }, { "1.", 1.0 }, { "00.5", 0.5 }, { "1e308", 1e308 },
        { "0.20000000298023223877", (double) 0.2f }, { "0.80000001192092895508", (double) 0.8f },
        { "0e99999999999", 0.0 },
    };

    for (const auto& c : accepted)
    {
        const auto value = PluginStateFormat::parseNumber (c.text);
        ASSERT_TRUE (value.has_value()) << c.text;
        EXPECT_EQ (*value, c.value) << c.text;
    }

    const auto negativeZero = PluginStateFormat::parseNumber ("-0");
    ASSERT_TRUE (negativeZero.has_value());
    EXPECT_FALSE (std::signbit (*negativeZero));

    const char* rejected[] = {
        "", " ", "abc", "0.5abc", "0.5 0.5", "1,5", "1e", "e5", "+", "-", "+-1", "--1", "++1", "0x10", "0x1p3",
        "inf", "-inf", "Infinity", "nan", "-nan", "NaN",
        "0.5e4294967296", "0.5e4294967295", "1e309", "-1e309", "1e-400", "0.5e-4294967296",
    };

    for (const auto* text : rejected)
        EXPECT_FALSE (PluginStateFormat::parseNumber (text).has_value()) << text;
}

TEST (StrictNumbers, WholeNumbersAreDecimalDigitsWithinInt)
{
    struct Accepted
    {
        const char* text;
        int value;
    };

    const Accepted accepted[] = {
        { "0", 0 }, { "824", 824 }, { " +1030\t", 1030 }, { "-5", -5 }, { "-0", 0 }, { "007", 7 },
        { "44100", 44100 }, { "2147483647", std::numeric_limits<int>::max() },
        { "-2147483648", std::numeric_limits<int>::min() },
    };

    for (const auto& c : accepted)
    {
        const auto value = PluginStateFormat::parseWholeNumber (c.text);
        ASSERT_TRUE (value.has_value()) << c.text;
        EXPECT_EQ (*value, c.value) << c.text;
    }

    // Numbers the number reader takes are not whole numbers unless written as digits alone.
    const char* rejected[] = {
        "", " ", "+", "-", "abc", "12abc", "1 000", "1,000", "+-1", "--1", "++1",
        "1e9", "1E3", "44100.5", "44100.0", "1.", ".5", "0x10", "0x1p13", "inf", "nan",
        "2147483648", "-2147483649", "99999999999", "99999999999999999999",
    };

    for (const auto* text : rejected)
        EXPECT_FALSE (PluginStateFormat::parseWholeNumber (text).has_value()) << text;
}

namespace
{
    using PluginTestSupport::repeated;

    constexpr auto manyReferences = StrictXmlChecker::maxReferencesLeftToJuce + 1;
}

// Values of many references are decoded by the check and set after JUCE's parser has read the
// rest: the elements come out as JUCE's parser alone makes them, attribute order included.
TEST (StrictXml, ValuesOfManyReferencesReadAsJucesParserReadsThem)
{
    // Twelve references of every kind, eleven times.
    const auto every = repeated ("\xC3\xA9&#233;x&#x10FFFF;&lt;&gt;&quot;&apos;&amp;&#1;&#10;&#13;\t&#xD800;&#xFFFE;", 11);
    const auto amps = [] (size_t count) { return repeated ("&amp;", count); };

    struct Case
    {
        const char* name;
        std::string document;
        size_t decodedByTheCheck;
    };

    const Case cases[] = {
        { "every kind of reference among literal text", "<a x=\"" + every + "\"/>", 1 },
        { "as many references as JUCE's parser is left", "<a x=\"" + amps (manyReferences - 1) + "\"/>", 0 },
        { "one more", "<a x=\"" + amps (manyReferences) + "\"/>", 1 },
        { "single quotes", "<a x='\"" + every + "\"'/>", 1 },
        { "the last of many attributes", "<a a=\"1\" b=\"2\" c=\"3\" x=\"" + every + "\"/>", 1 },
        { "between plain ones", "<a a=\"1\" x=\"" + every + "\" b=\"2\" y=\"" + amps (manyReferences) + "\" c=\"3\"/>", 2 },
        { "in elements among text, comments and CDATA",
          "<r a=\"plain\"><!-- <c x=\"1\"/> -->text &amp; more<b x=\"" + every + "\" y=\"plain\"/>"
          "<![CDATA[<c x=\"&amp;\">]]><c/><d><e w=\"" + amps (manyReferences) + "\"/></d>tail &#233;"
          "<f v=\"" + every + "\">" + every + "</f></r>",
          3 },
    };

    for (const auto& c : cases)
    {
        std::vector<StrictXmlChecker::DecodedValue> decoded;
        ASSERT_TRUE (StrictXmlChecker::isWellFormed (c.document.data(), c.document.size(), decoded)) << c.name;
        EXPECT_EQ (decoded.size(), c.decodedByTheCheck) << c.name;

        const auto text = juce::String::fromUTF8 (c.document.data(), (int) c.document.size());
        const auto read = PluginStateFormat::parseXml (text);
        const auto juces = juce::parseXML (text);
        ASSERT_NE (read, nullptr) << c.name;
        ASSERT_NE (juces, nullptr) << c.name;
        EXPECT_TRUE (read->isEquivalentTo (juces.get(), false)) << c.name;
    }
}

// A document of references in one attribute value or in text is read with work in proportion to
// its size, counted as the bytes allocated (what JUCE's parser copies): eight times the references
// take about eight times the bytes, where JUCE's parser alone, which copies a value once for every
// reference in it, took about 64 times the bytes in a value (and 41 s for a preset name of
// 174,000 "&#233;"). The times are bench/StateBenchmark.cpp's.
TEST (StrictXml, ReadingWorkGrowsLinearlyWithTheReferences)
{
    const auto bytesAllocatedToRead = [] (const std::string& document)
    {
        const AllocationCounter counter;
        const auto element = PluginStateFormat::parseXml (document.data(), document.size());
        EXPECT_NE (element, nullptr);
        return (double) counter.bytes();
    };

    const auto largest = PluginStateFormat::maxDocumentSize;
    const std::string references[] = { "&#233;", "&#1;", "&amp;", "&#x10FFFF;" };

    for (const auto& reference : references)
        for (const auto inText : { false, true })
        {
            // A preset name or the text in a state, of references up to `size` bytes.
            const auto document = [&] (size_t size)
            {
                const auto filling = repeated (reference, (size - 100) / reference.size());
                return inText ? "<TAVRELFREE presetName=\"Preset\">" + filling + "</TAVRELFREE>"
                              : "<TAVRELFREE presetName=\"" + filling + "\"/>";
            };

            const auto ratio = bytesAllocatedToRead (document (largest)) / bytesAllocatedToRead (document (largest / 8));
            EXPECT_LT (ratio, 16.0) << reference << (inText ? " in text" : " in a value");
        }
}
