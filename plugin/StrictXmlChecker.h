#pragma once

#include <cstddef>

/** Checks that UTF-8 text is a well-formed XML 1.0 document of the kind this program reads.

    JUCE's parser accepts much that is not well-formed (text that ends inside a tag, attribute
    values without quotes, markup inside a tag, mismatched end tags), and a damaged file would
    then load with its missing values read as 0. So every document from outside passes this
    check before JUCE parses it; one that fails is rejected whole.

    Beyond well-formedness the check refuses a document type declaration (so no entity but the
    five predefined ones and character references exists), an encoding other than UTF-8,
    nesting deeper than maxNesting and more than maxAttributes attributes in all, which keeps
    the cost of parsing within a small factor of the document's size. It allows one thing XML 1.0
    does not: a character reference to a control character, which is how JUCE writes one (so a
    preset name holding one survives a save and a load). One pass, no recursion.
*/
struct StrictXmlChecker
{
    // The plug-in state needs three levels and about 110 attributes.
    static constexpr int maxNesting = 32;
    static constexpr int maxAttributes = 10000;

    static bool isWellFormed (const char* text, size_t numBytes);
};
