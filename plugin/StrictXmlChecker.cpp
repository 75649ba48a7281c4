/*
 * Checks a UTF-8 byte range in one pass and without recursion. A Checker moves one cursor from the
 * first byte to the end: document() takes an optional declaration, then comments and processing
 * instructions, then the root element, then more of the same, and accepts only if the cursor lands
 * exactly on the end. element() tracks open tags on its own stack, and every element and attribute
 * name goes into one sorted, bounded list. When the caller passes a vector, attribute values with
 * many references are decoded by a second Checker that runs over just those bytes.
 */
#include "plugin/StrictXmlChecker.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
    // Only the four XML whitespace bytes count, so a form feed or a non-breaking space is not
    // skipped.
    bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool isXmlChar (char32_t c) noexcept
    {
        // Admits tab, LF and CR, but excludes other controls, surrogates, and U+FFFE and U+FFFF.
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    }

    bool isNameStartChar (char32_t c) noexcept
    {
        // Digits, '-', '.' and combining marks are left out here and admitted only by isNameChar,
        // so a name cannot start with "1" or "-".
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'
               || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
               || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
               || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
               || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    }

    bool isNameChar (char32_t c) noexcept
    {
        return isNameStartChar (c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7
               || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    }

    // The code point of the UTF-8 sequence at s and its length, or 0 for an invalid, overlong or
    // cut sequence, a surrogate or a value beyond U+10FFFF.
    int decodeUtf8 (const char* s, const char* end, char32_t& c) noexcept
    {
        // Returning 0 at the end lets name() stop its loop there without a separate bound check.
        if (s >= end)
            return 0;

        const auto first = (unsigned char) *s;

        if (first < 0x80)
        {
            c = first;
            return 1;
        }

        int length = 0;
        char32_t smallest = 0;

        // Example: lead byte 0xC3 gives length 2, c = 0x03 and smallest 0x80; with 0xA9 following,
        // c = (0x03 << 6) | 0x29 = 0xE9. A continuation byte or a byte from 0xF8 up, used as a
        // lead, falls to the final else.
        if ((first & 0xE0) == 0xC0)      { length = 2; c = first & 0x1F; smallest = 0x80; }
        else if ((first & 0xF0) == 0xE0) { length = 3; c = first & 0x0F; smallest = 0x800; }
        else if ((first & 0xF8) == 0xF0) { length = 4; c = first & 0x07; smallest = 0x10000; }
        else return 0;

        // Checked before any continuation byte is read, so a sequence cut off at the end never
        // reads past it.
        if (end - s < length)
            return 0;

        for (int i = 1; i < length; ++i)
        {
            const auto next = (unsigned char) s[i];

            if ((next & 0xC0) != 0x80)
                return 0;

            c = (c << 6) | (next & 0x3F);
        }

        // Overlong forms fail the smallest test, for example 0xC0 0x80 decodes to 0, which is
        // below 0x80.
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return 0;

        return length;
    }

    // The UTF-8 of a code point, as JUCE's strings hold it.
    void appendUtf8 (std::string& text, char32_t c)
    {
        if (c < 0x80)
        {
            text += (char) c;
            return;
        }

        // Example: 0xE9 needs one extra byte, so the lead is 0xC0 | (0xE9 >> 6) = 0xC3 and the
        // tail is 0x80 | 0x29 = 0xA9.
        constexpr unsigned char leadBits[] = { 0, 0xC0, 0xE0, 0xF0 };
        const auto extraBytes = c < 0x800 ? 1 : (c < 0x10000 ? 2 : 3);
        text += (char) (leadBits[extraBytes] | (c >> (6 * extraBytes)));

        for (auto shift = 6 * (extraBytes - 1); shift >= 0; shift -= 6)
            text += (char) (0x80 | ((c >> shift) & 0x3F));
    }

    // Returns -1 for anything that is not a digit; letters count only when hexadecimal is set.
    int digitValue (char c, bool hexadecimal) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (hexadecimal && c >= 'a' && c <= 'f')
            return c - 'a' + 10;

        if (hexadecimal && c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    }

    bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
    {
        // Only A–Z are folded, by adding 32, so "Utf-8" matches "UTF-8", while non-ASCII bytes
        // must match exactly.
        return a.size() == b.size()
               && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y)
                              { return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y); });
    }

    class Checker
    {
    public:
        // With no vector, noteValue does nothing; the nested Checker made in noteValue relies on
        // this.
        Checker (const char* text, size_t numBytes, std::vector<StrictXmlChecker::DecodedValue>* decodedValuesToGive = nullptr)
            : documentStart (text), p (text), end (text + numBytes), decodedValues (decodedValuesToGive)
        {
        }

        bool document()
        {
            // The declaration is taken only when whitespace follows "<?xml". So "<?xml?>" reaches
            // misc(), where a target of "xml" is refused.
            if (startsWith ("<?xml") && end - p > 5 && isSpace (p[5]) && ! xmlDeclaration())
                return false;

            // After the leading misc, "<!" can only be a document type declaration or other
            // markup, and it is refused.
            if (! misc() || ! startsWith ("<") || startsWith ("<!") || ! element())
                return false;

            // Requiring p == end rejects a second root element and any trailing text.
            return misc() && p == end;
        }

    private:
        bool startsWith (const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);
            // The length is compared before memcmp, so memcmp never reads beyond end.
            return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
        }

        bool skip (const char* literal) noexcept
        {
            if (! startsWith (literal))
                return false;

            p += std::strlen (literal);
            return true;
        }

        bool skipSpace() noexcept
        {
            // The result tells startTag and the declaration code whether any whitespace was
            // actually there.
            const auto* start = p;

            while (p < end && isSpace (*p))
                ++p;

            return p != start;
        }

        // Moves past one character that XML allows.
        bool character() noexcept
        {
            char32_t c = 0;
            const auto length = decodeUtf8 (p, end, c);

            // A raw 0x01 byte decodes with length 1 but fails isXmlChar. Control characters
            // therefore get through only as references.
            if (length == 0 || ! isXmlChar (c))
                return false;

            p += length;
            return true;
        }

        // Every element and attribute name passes here once; false beyond the limit of
        // different names. A sorted list, so no crafted set of names can make lookups slow.
        bool noteName (std::string_view name)
        {
            // The list holds views into the caller's text and stays sorted, so each lookup is a
            // binary search.
            const auto position = std::lower_bound (distinctNames.begin(), distinctNames.end(), name);

            // A name already seen passes even after the limit is reached; only the 10001st
            // different name fails.
            if (position != distinctNames.end() && *position == name)
                return true;

            if ((int) distinctNames.size() >= StrictXmlChecker::maxDistinctNames)
                return false;

            distinctNames.insert (position, name);
            return true;
        }

        bool name (std::string_view& result) noexcept
        {
            const auto* start = p;
            char32_t c = 0;
            auto length = decodeUtf8 (p, end, c);

            if (length == 0 || ! isNameStartChar (c))
                return false;

            // p moves only after a valid start character, so a failure leaves the cursor where it
            // was. The loop also stops without failing on a byte that is not valid UTF-8, and the
            // caller's next check rejects that byte.
            do
                p += length;
            while ((length = decodeUtf8 (p, end, c)) != 0 && isNameChar (c));

            result = std::string_view (start, (size_t) (p - start));
            return true;
        }

        // "&lt;", "&gt;", "&amp;", "&apos;", "&quot;" or a character reference, and the character
        // it stands for. A reference may name any character but NUL, since JUCE writes every
        // character it does not write literally (control characters among them) as a decimal
        // reference. The digit limits cover every character; JUCE's parser misreads longer forms.
        bool reference (char32_t& c) noexcept
        {
            // Steps over the '&'.
            ++p;

            if (p < end && *p == '#')
            {
                ++p;
                // Only a lowercase 'x' marks hexadecimal, so in "&#X41;" the 'X' fails as a
                // decimal digit.
                const auto hexadecimal = p < end && *p == 'x';
                p += hexadecimal ? 1 : 0;
                // 0x10FFFF needs six hex digits and 1114111 needs seven decimal digits. The cap
                // also keeps c far from overflowing. Leading zeros count toward it, so
                // "&#x0000041;" is refused.
                const auto maxDigits = hexadecimal ? 6 : 7;
                int digits = 0;
                c = 0;

                for (; p < end && *p != ';'; ++p)
                {
                    const auto digit = digitValue (*p, hexadecimal);

                    if (digit < 0 || ++digits > maxDigits)
                        return false;

                    c = c * (hexadecimal ? 16 : 10) + (char32_t) digit;
                }

                // Example: "&#65;" gives two digits and c = 65, and passes. "&#;" has no digits,
                // "&#0;" is NUL, and "&#x110000;" is out of range; all three fail. A reference cut
                // off by the end fails on the missing ';'.
                return skip (";") && digits > 0 && c != 0 && c <= 0x10FFFF;
            }

            std::string_view entity;

            // Any other entity name, such as "nbsp", fails below, since no document type
            // declaration can define it.
            if (! name (entity) || ! skip (";"))
                return false;

            constexpr std::pair<std::string_view, char> predefined[] = {
                { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "apos", '\'' }, { "quot", '"' }
            };

            for (const auto& [entityName, character] : predefined)
                if (entity == entityName)
                {
                    c = (char32_t) character;
                    return true;
                }

            return false;
        }

        bool reference() noexcept
        {
            char32_t c = 0;
            return reference (c);
        }

        // The text of a well-formed attribute value, without its quotes, as it reads.
        std::string decodedText()
        {
            // Meant to run only on a value that attributeValue has already accepted, so every
            // reference decodes and its result is not checked. A reference is never shorter than
            // its UTF-8 output ("&#9;" is 4 bytes for 1), so the reserve covers the whole result.
            std::string text;
            text.reserve ((size_t) (end - p));

            while (p != end)
            {
                // Literal runs between references are copied with one append each, not byte by
                // byte.
                const auto* ampersand = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)));
                const auto* runEnd = ampersand != nullptr ? ampersand : end;
                text.append (p, runEnd);
                p = runEnd;

                if (p != end)
                {
                    char32_t c = 0;
                    reference (c);
                    appendUtf8 (text, c);
                }
            }

            return text;
        }

        // Moves past a quoted value; `value` is its text between the quotes.
        bool attributeValue (std::string_view& value, int& references) noexcept
        {
            if (p == end || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;
            const auto* valueStart = p;
            references = 0;

            for (;;)
            {
                // A raw '<' or an unclosed quote fails the value.
                if (p == end || *p == '<')
                    return false;

                // The other quote character counts as plain text, as in 'a"b'.
                if (*p == quote)
                {
                    value = std::string_view (valueStart, (size_t) (p++ - valueStart));
                    return true;
                }

                // Every '&' is counted before it is checked. The next line refuses a malformed
                // reference anyway.
                if (*p == '&')
                    ++references;

                if (! (*p == '&' ? reference() : character()))
                    return false;
            }
        }

        // A value that JUCE's parser would read slowly is decoded here, for the caller to set.
        void noteValue (std::string_view attribute, std::string_view value, int references)
        {
            // Example: a value with 128 references is left for JUCE, and one with 129 is decoded
            // here.
            if (decodedValues == nullptr || references <= StrictXmlChecker::maxReferencesLeftToJuce)
                return;

            // startTags was already incremented for this tag, so subtracting 1 gives a 0-based
            // index. The offsets are measured from documentStart, and the nested Checker sees only
            // the value's bytes and has no vector.
            decodedValues->push_back ({ startTags - 1, attribute, (size_t) (value.data() - documentStart),
                                        (size_t) (value.data() - documentStart) + value.size(),
                                        Checker (value.data(), value.size()).decodedText() });
        }

        bool startTag (bool& selfClosing, std::string_view& tag)
        {
            ++p;
            // Self-closing tags are counted too, so the index matches the order of every start tag
            // in the document.
            ++startTags;

            if (! name (tag) || ! noteName (tag))
                return false;

            // Collected per tag and checked for duplicates once the tag closes.
            attributeNames.clear();

            for (;;)
            {
                // Whitespace is optional before '>' and "/>" but required before each attribute,
                // so <a b="1"c="2"> fails.
                const auto spaced = skipSpace();

                if (skip (">"))
                {
                    selfClosing = false;
                    break;
                }

                if (skip ("/>"))
                {
                    selfClosing = true;
                    break;
                }

                std::string_view attribute;

                if (! spaced || ! name (attribute))
                    return false;

                skipSpace();

                if (! skip ("="))
                    return false;

                skipSpace();
                std::string_view value;
                int references = 0;

                // The attribute's name is counted toward the distinct-name limit only after its
                // value has parsed.
                if (! attributeValue (value, references) || ! noteName (attribute))
                    return false;

                noteValue (attribute, value, references);
                attributeNames.push_back (attribute);
            }

            // Sorting puts equal names side by side, so <a x="1" x="2"> is caught by
            // adjacent_find.
            std::sort (attributeNames.begin(), attributeNames.end());
            return std::adjacent_find (attributeNames.begin(), attributeNames.end()) == attributeNames.end();
        }

        bool endTag (std::string_view expected)
        {
            // Steps over "</". Whitespace may come after the name, but nothing else may come
            // before '>'.
            p += 2;
            std::string_view tag;

            if (! name (tag) || tag != expected)
                return false;

            skipSpace();
            return skip (">");
        }

        bool comment() noexcept
        {
            // Steps over "<!--". Any "--" inside must be the end, so "<!-- a -- b -->" and "<!-- a
            // --->" both fail.
            p += 4;

            while (p != end)
            {
                if (startsWith ("--"))
                    return skip ("-->");

                if (! character())
                    return false;
            }

            return false;
        }

        bool processingInstruction() noexcept
        {
            p += 2;
            std::string_view target;

            // The target "xml" is reserved in any letter case.
            if (! name (target) || equalsIgnoringAsciiCase (target, "xml"))
                return false;

            if (skip ("?>"))
                return true;

            // Content after the target needs separating whitespace, so "<?pi?>" passes and
            // "<?pi!?>" fails.
            if (! skipSpace())
                return false;

            while (p != end)
            {
                if (skip ("?>"))
                    return true;

                if (! character())
                    return false;
            }

            return false;
        }

        bool cdataSection() noexcept
        {
            // Steps over the nine bytes of "<![CDATA[".
            p += 9;

            while (p != end)
            {
                if (skip ("]]>"))
                    return true;

                if (! character())
                    return false;
            }

            return false;
        }

        bool characterData() noexcept
        {
            while (p != end && *p != '<')
            {
                // "]]>" may not appear in text outside a CDATA section.
                if (startsWith ("]]>"))
                    return false;

                if (! (*p == '&' ? reference() : character()))
                    return false;
            }

            return true;
        }

        // Whitespace, comments and processing instructions around the document element.
        bool misc() noexcept
        {
            for (;;)
            {
                // Leaves p at the first byte that is not whitespace, a comment or a processing
                // instruction, and never fails on that byte itself.
                skipSpace();

                if (startsWith ("<!--"))
                {
                    if (! comment())
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! processingInstruction())
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        bool pseudoAttribute (const char* attributeName, std::string_view& value) noexcept
        {
            if (! skip (attributeName))
                return false;

            skipSpace();

            if (! skip ("="))
                return false;

            skipSpace();

            if (p == end || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;
            const auto* start = p;

            // The raw bytes up to the closing quote are taken unchecked; each caller then compares
            // them against a fixed set of values.
            while (p != end && *p != quote)
                ++p;

            if (p == end)
                return false;

            value = std::string_view (start, (size_t) (p++ - start));
            return true;
        }

        bool xmlDeclaration() noexcept
        {
            p += 5;
            std::string_view value;

            skipSpace();

            // Requires "1." and at least one digit, and only digits after it: "1.0" and "1.10"
            // pass, "1." and "2.0" fail.
            if (! pseudoAttribute ("version", value) || value.size() < 3 || value.substr (0, 2) != "1."
                || value.find_first_not_of ("0123456789", 2) != std::string_view::npos)
                return false;

            auto spaced = skipSpace();

            // The order is fixed as version, encoding, standalone, and each optional part needs
            // whitespace before it. Standalone placed before encoding is left unread, so "?>"
            // fails.
            if (spaced && startsWith ("encoding"))
            {
                if (! pseudoAttribute ("encoding", value) || ! equalsIgnoringAsciiCase (value, "UTF-8"))
                    return false;

                spaced = skipSpace();
            }

            if (spaced && startsWith ("standalone"))
            {
                if (! pseudoAttribute ("standalone", value) || (value != "yes" && value != "no"))
                    return false;

                skipSpace();
            }

            return skip ("?>");
        }

        bool element()
        {
            bool selfClosing = false;
            std::string_view tag;

            if (! startTag (selfClosing, tag))
                return false;

            if (selfClosing)
                return true;

            // The stack of open names replaces recursion, so deep input cannot exhaust the call
            // stack.
            std::vector<std::string_view> open { tag };

            while (! open.empty())
            {
                bool ok = true;

                // Reaching the end with elements still open fails.
                if (p == end)
                    return false;

                if (*p != '<')
                    ok = characterData();
                else if (startsWith ("</"))
                {
                    // Compared with the innermost open name. The pop also happens on a mismatch,
                    // which is harmless because the loop then returns false.
                    ok = endTag (open.back());
                    open.pop_back();
                }
                else if (startsWith ("<!--"))
                    ok = comment();
                else if (startsWith ("<![CDATA["))
                    ok = cdataSection();
                else if (startsWith ("<!") || startsWith ("<?"))
                    ok = false; // JUCE's parser loops for ever on a processing instruction before text
                else
                {
                    ok = startTag (selfClosing, tag);

                    if (ok && ! selfClosing)
                    {
                        // Example: with 31 elements open a child may open, making 32. The next
                        // child that is not self-closing then fails.
                        ok = (int) open.size() < StrictXmlChecker::maxNesting;
                        open.push_back (tag);
                    }
                }

                if (! ok)
                    return false;
            }

            return true;
        }

        // The base for DecodedValue offsets, which stays fixed while p moves.
        const char* const documentStart;
        const char* p;
        const char* const end;
        std::vector<StrictXmlChecker::DecodedValue>* const decodedValues;
        size_t startTags = 0;
        std::vector<std::string_view> attributeNames;
        std::vector<std::string_view> distinctNames;
    };
}

bool StrictXmlChecker::isWellFormed (const char* text, size_t numBytes)
{
    // Zero bytes fail, because a root element is required.
    return text != nullptr && Checker (text, numBytes).document();
}

bool StrictXmlChecker::isWellFormed (const char* text, size_t numBytes, std::vector<DecodedValue>& decodedValues)
{
    // Cleared first, but values gathered before a failure are left in the vector.
    decodedValues.clear();
    return text != nullptr && Checker (text, numBytes, &decodedValues).document();
}
