#include "plugin/PluginStateFormat.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    // Skips a comment, CDATA section, processing instruction or declaration starting at p.
    const char* skipMarkup (const char* p)
    {
        const char* terminator = ">";

        if (std::strncmp (p, "<!--", 4) == 0)
            terminator = "-->";
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
            terminator = "]]>";
        else if (p[1] == '?')
            terminator = "?>";

        const char* end = std::strstr (p + 1, terminator);
        return end != nullptr ? end + std::strlen (terminator) : p + std::strlen (p);
    }

    // Moves past an opening tag; reports whether it closes itself ("<a/>").
    const char* skipOpeningTag (const char* p, bool& selfClosing)
    {
        char quote = 0;
        char previous = 0;

        for (++p; *p != 0; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '>')
            {
                selfClosing = previous == '/';
                return p + 1;
            }

            previous = *p;
        }

        selfClosing = false;
        return p;
    }

    // The parser recurses once per level, so a deep document could exhaust a host thread's stack.
    bool isNestedTooDeeply (const char* p)
    {
        int depth = 0;

        while ((p = std::strchr (p, '<')) != nullptr)
        {
            if (p[1] == '/')
            {
                --depth;
                ++p;
            }
            else if (p[1] == '!' || p[1] == '?')
            {
                p = skipMarkup (p);
            }
            else
            {
                bool selfClosing = false;
                p = skipOpeningTag (p, selfClosing);

                if (! selfClosing && ++depth > PluginStateFormat::maxNesting)
                    return true;
            }
        }

        return false;
    }

    bool declaresDocumentTypeOrEntities (const juce::String& text)
    {
        return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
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

    const auto available = juce::jmin (declaredLength, sizeInBytes - headerSize);
    const auto* text = bytes + headerSize;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, (size_t) available));
    const auto length = zero != nullptr ? (size_t) (zero - text) : (size_t) available;

    return parseXml (text, length);
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXml (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || std::memchr (bytes, 0, numBytes) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
        return nullptr;

    return parseXml (juce::String::fromUTF8 (bytes, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXml (const juce::String& text)
{
    if (text.isEmpty() || declaresDocumentTypeOrEntities (text) || isNestedTooDeeply (text.toRawUTF8()))
        return nullptr;

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (document.getLastParseError().isNotEmpty())
        return nullptr;

    return element;
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock contents;

    if (! file.existsAsFile() || ! file.loadFileAsData (contents))
        return nullptr;

    return parseXml (contents.getData(), contents.getSize());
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
