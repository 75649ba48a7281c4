#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Reading and writing of the plug-in's XML: the host's binary state block, preset and settings
    files, and the number forms they use.

    Everything read from outside goes through parseXml, which refuses document type declarations
    and entity definitions, invalid UTF-8 and absurd nesting, so no file or host blob can make the
    reader expand entities, recurse without end or run out of stack.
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
    // number, a length below 1 or text that is not a well-formed document.
    static std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes);

    // The document element of UTF-8 bytes (a leading byte-order mark is skipped), or nullptr.
    static std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes);
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    // The document element of a file, or nullptr when it cannot be read or is malformed.
    static std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

    // A tree as XML, with double properties written by formatNumber.
    static std::unique_ptr<juce::XmlElement> treeToXml (const juce::ValueTree& tree);

    // Shortest form with up to 20 significant digits: "1", "0.5", "0.20000000298023223877".
    static juce::String formatNumber (double value);

    // Leading blanks, sign and digits, as the C conversion reads them (0 when there are none);
    // numbers beyond the range of int read as its nearest end.
    static int parseInt (const juce::String& text);

    // Deepest element nesting a document may have; the state itself needs three levels.
    static constexpr int maxNesting = 32;
};
