#include "plugin/PluginStateFormat.h"

#include "plugin/FileAccess.h"
#include "plugin/StrictXmlChecker.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    // The text's characters without the blanks around it and without a plus sign before the
    // number (from_chars takes none; a second sign after it is still refused). The pointers
    // stay valid as long as the text.
    std::pair<const char*, const char*> numberCharacters (const juce::String& text)
    {
        const auto isBlank = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        const auto* first = text.toRawUTF8();
        const auto* last = first + text.getNumBytesAsUTF8();

        while (first != last && isBlank (*first))
            ++first;

        while (last != first && isBlank (last[-1]))
            --last;

        if (last - first > 1 && *first == '+' && first[1] != '-')
            ++first;

        return { first, last };
    }

    // A character XML can carry once JUCE has written it (as a character reference); bytes that
    // are not UTF-8 decode to 0 or to values beyond U+10FFFF.
    bool isXmlCarried (juce::juce_wchar c) noexcept
    {
        return c > 0 && c <= 0x10FFFF;
    }

    constexpr juce::juce_wchar replacementCharacter = 0xFFFD;

    using DecodedValues = std::vector<StrictXmlChecker::DecodedValue>;

    // The document with the decoded values left empty, for JUCE's parser.
    juce::String textWithoutValues (const char* bytes, size_t numBytes, const DecodedValues& values)
    {
        juce::MemoryOutputStream text (numBytes);
        size_t copied = 0;

        for (const auto& value : values)
        {
            text.write (bytes + copied, value.begin - copied);
            copied = value.end;
        }

        text.write (bytes + copied, numBytes - copied);
        return text.toUTF8();
    }

    // Sets each decoded value on its element, counting the elements in the document's order as
    // the check counted start tags. Recursion as deep as the check lets elements nest.
    void setDecodedValues (juce::XmlElement& element, size_t& elementsPassed, DecodedValues::const_iterator& next,
                           DecodedValues::const_iterator end)
    {
        for (; next != end && next->element == elementsPassed; ++next)
            element.setAttribute (juce::String::fromUTF8 (next->name.data(), (int) next->name.size()),
                                  juce::String::fromUTF8 (next->text.data(), (int) next->text.size()));

        ++elementsPassed;

        for (auto* child : element.getChildIterator())
        {
            if (next == end)
                return;

            if (! child->isTextElement())
                setDecodedValues (*child, elementsPassed, next, end);
        }
    }

    void writeLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
    {
        const auto bytes = juce::ByteOrder::swapIfBigEndian (value);
        block.copyFrom (&bytes, (int) offset, sizeof (bytes));
    }
}

void PluginStateFormat::writeBlock (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (0);
    element.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    out.writeByte (0);

    destination.replaceAll (out.getData(), out.getDataSize());
    writeLittleEndian (destination, 4, (juce::uint32) (destination.getSize() - (size_t) headerSize - 1));
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::readBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < headerSize + 1)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength < 1)
        return nullptr;

    // This program's states are a few kilobytes and a host hands back what it was given: a
    // document longer than a preset file may hold is no state of this program. It is refused
    // unread, since checking and parsing hundreds of megabytes would take seconds and gigabytes;
    // the end of the text is looked for no further than that limit.
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - headerSize);
    const auto searched = juce::jmin (available, maxDocumentSize + 1);
    const auto* text = bytes + headerSize;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto length = zero != nullptr ? (size_t) (zero - text) : searched;

    if (length > maxDocumentSize)
        return nullptr;

    return parseXml (text, length);
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXml (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    if (bytes != nullptr && numBytes >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }

    DecodedValues decodedValues;

    if (numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! StrictXmlChecker::isWellFormed (bytes, numBytes, decodedValues))
        return nullptr;

    juce::XmlDocument document (textWithoutValues (bytes, numBytes, decodedValues));
    auto element = document.getDocumentElement();

    if (element == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;

    size_t elementsPassed = 0;
    auto next = decodedValues.cbegin();
    setDecodedValues (*element, elementsPassed, next, decodedValues.cend());
    return element;
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXml (const juce::String& text)
{
    return parseXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXmlFile (const juce::File& file)
{
    juce::String failure;
    return parseXmlFile (file, failure);
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXmlFile (const juce::File& file, juce::String& failure)
{
    const auto contents = FileAccess::readRegularFile (file, maxDocumentSize, failure);

    if (! contents.has_value())
        return nullptr;

    auto element = parseXml (contents->getData(), contents->getSize());

    if (element == nullptr)
        failure = "it is not well-formed XML";

    return element;
}

juce::String PluginStateFormat::storableName (const juce::String& name)
{
    std::vector<juce::juce_wchar> kept;

    for (auto p = name.getCharPointer(); ! p.isEmpty() && (int) kept.size() < maxNameLength;)
    {
        const auto c = p.getAndAdvance();
        kept.push_back (isXmlCarried (c) ? c : replacementCharacter);
    }

    return juce::String (juce::CharPointer_UTF32 (kept.data()), kept.size());
}

juce::String PluginStateFormat::storablePath (const juce::String& path)
{
    int length = 0;

    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++length)
        if (length == maxPathLength || ! isXmlCarried (p.getAndAdvance()))
            return {};

    return path;
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::treeToXml (const juce::ValueTree& tree)
{
    auto element = std::make_unique<juce::XmlElement> (tree.getType());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        element->setAttribute (name, value.isDouble() ? formatNumber ((double) value) : value.toString());
    }

    for (const auto& child : tree)
        element->addChildElement (treeToXml (child).release());

    return element;
}

juce::String PluginStateFormat::formatNumber (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 20);
    return juce::String (text, (size_t) (result.ptr - text));
}

int PluginStateFormat::parseInt (const juce::String& text)
{
    const auto value = std::strtoll (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, value);
}

std::optional<double> PluginStateFormat::parseNumber (const juce::String& text)
{
    const auto [first, last] = numberCharacters (text);
    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);

    if (first == last || error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;

    return value == 0.0 ? 0.0 : value;
}

std::optional<int> PluginStateFormat::parseWholeNumber (const juce::String& text)
{
    const auto [first, last] = numberCharacters (text);
    int value = 0;
    const auto [end, error] = std::from_chars (first, last, value, 10);

    if (first == last || error != std::errc() || end != last)
        return std::nullopt;

    return value;
}
