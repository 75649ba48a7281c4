#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/** Checks that UTF-8 text is a well-formed XML 1.0 document of the kind this program reads.

    JUCE's parser accepts much that is not well-formed (text that ends inside a tag, attribute
    values without quotes, markup inside a tag, mismatched end tags), and a damaged file would
    then load with its missing values read as 0. So every document from outside passes this
    check before JUCE parses it; one that fails is rejected whole.

    Beyond well-formedness the check refuses a document type declaration (so no entity but the
    five predefined ones and character references exists), processing instructions inside the
    document element (JUCE's parser never ends on one followed by text), an encoding other than
    UTF-8,
    nesting deeper than maxNesting and more than maxDistinctNames different element and
    attribute names. JUCE keeps every name in a sorted pool, where each new one costs time in
    proportion to those already there; with the names bounded, parsing costs time in proportion
    to the document's size. It allows one thing XML 1.0 does not: a character reference to a
    control character, which is how JUCE writes one (so a preset name holding one survives a
    save and a load). One pass, no recursion.

    JUCE's parser copies an attribute value once for every reference in it, so a value of many
    references would cost time in proportion to the square of its length. The check decodes each
    value of more than maxReferencesLeftToJuce references itself, for the caller to hand JUCE's
    parser the document without them and to set them afterwards. JUCE then copies a value at
    most 2 * maxReferencesLeftToJuce + 1 times, and a value set afterwards holds more than
    4 * maxReferencesLeftToJuce bytes and costs one walk along its element's attributes (fewer
    than maxDistinctNames): either way the time grows in proportion to the document's size.
    Text between elements JUCE's parser reads in one pass.
*/
struct StrictXmlChecker
{
    // The plug-in state needs three levels and 44 names.
    static constexpr int maxNesting = 32;
    static constexpr int maxDistinctNames = 10000;

    static constexpr int maxReferencesLeftToJuce = 128;

    struct DecodedValue
    {
        size_t element;        // its element's place among the document's start tags, from 0
        std::string_view name; // the attribute's name, inside the text
        size_t begin, end;     // where the value stands between its quotes, in bytes of the text
        std::string text;      // what it reads as, in UTF-8
    };

    static bool isWellFormed (const char* text, size_t numBytes);

    // Also gives the values with more than maxReferencesLeftToJuce references, decoded, in the
    // document's order.
    static bool isWellFormed (const char* text, size_t numBytes, std::vector<DecodedValue>& decodedValues);
};
