#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

/** Reading and writing of the plug-in's XML: the host's binary state block, preset and settings
    files, and the number forms they use.

    Everything read from outside goes through parseXml, which takes only well-formed documents
    (StrictXmlChecker): no document type declarations or entity definitions, valid UTF-8, bounded
    nesting and attribute counts. So no file or host blob can make the reader expand entities,
    recurse without end, run out of stack or take a damaged document for a whole one. It reads a
    document in time in proportion to its size, however many references a value holds. Numbers
    from outside are read by parseNumber or parseWholeNumber, which take only text that is
    wholly a finite number of their kind.
*/
struct PluginStateFormat
{
    // "VC2!" read as a little-endian 32-bit word.
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr int headerSize = 8;

    // The state block: magic, the XML text's byte length, the text on one line without an XML
    // declaration, and a zero byte.
    static void writeBlock (const juce::XmlElement& element, juce::MemoryBlock& destination);

    // The element of a state block, or nullptr when the block is too short, has another magic
    // number, a length below 1, text longer than maxDocumentSize or text that is not a
    // well-formed document.
    static std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes);

    // The document element of UTF-8 bytes (a leading byte-order mark is skipped), or nullptr.
    static std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes);
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    // The document element of a file, or nullptr when it cannot be read, is not a regular file,
    // is larger than maxDocumentSize or is malformed; `failure` then says why, in lower case
    // ("it is not a regular file", "it is not well-formed XML").
    static std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);
    static std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::String& failure);

    // States, presets and the settings file are a few kilobytes; a larger document, from a file
    // or from a host, is not one of them.
    static constexpr size_t maxDocumentSize = 1 << 20;

    // The free texts a state carries are bounded, so that every state and preset this program
    // writes stays within maxDocumentSize (the sum is worked out in writeStateXml). A name comes
    // from a file name (at most 255 bytes on the usual file systems) and a path from the file
    // system (at most 4096 bytes on Linux): no real one comes near these lengths in characters.
    // A stored number is at most 27 characters as formatNumber writes it.
    static constexpr int maxNameLength = 1024;
    static constexpr int maxPathLength = 32768;
    static constexpr int maxNumberTextLength = 32;

    // The name cut to maxNameLength characters (at a character boundary), with U+FFFD for any
    // character XML cannot carry (JUCE decodes a file name's bytes that are not UTF-8 to such).
    static juce::String storableName (const juce::String& name);

    // The path, or an empty text when it is longer than maxPathLength characters or holds a
    // character XML cannot carry: a cut or mended path would name another file.
    static juce::String storablePath (const juce::String& path);

    // A tree as XML, with double properties written by formatNumber.
    static std::unique_ptr<juce::XmlElement> treeToXml (const juce::ValueTree& tree);

    // Shortest form with up to 20 significant digits: "1", "0.5", "0.20000000298023223877".
    static juce::String formatNumber (double value);

    // Leading blanks, sign and digits, as the C conversion reads them (0 when there are none);
    // numbers beyond the range of int read as its nearest end.
    static int parseInt (const juce::String& text);

    // A decimal number in fixed or exponent form, optionally signed and surrounded by blanks;
    // nothing for anything else: no number, trailing text, infinities, NaN, hexadecimal forms
    // and numbers too large or too small for a double. -0 reads as 0.
    static std::optional<double> parseNumber (const juce::String& text);

    // Decimal digits alone, optionally signed and surrounded by blanks, within the range of int;
    // nothing for anything else, fractions and exponent forms included ("1e9", "44100.0").
    static std::optional<int> parseWholeNumber (const juce::String& text);
};
