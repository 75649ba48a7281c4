#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The typefaces compiled into the program, looked up by typeface key.

    Nineteen keys ("Robot Bold", "DSEG7ClassicMini Regular", "Gloria", ...) each name one embedded
    font file; a key is compared exactly and case-sensitively, and any other name gets the
    "Robot Medium" file. Each face is created from its bytes the first time it is asked for and
    then shared: the look-and-feel objects hold one instance through a
    juce::SharedResourcePointer, so the 48 looks of every panel share one set of faces.
*/
class EmbeddedTypefaces
{
public:
    static constexpr int numKeys = 19;

    /** The face for a typeface name; names that are not keys get the "Robot Medium" face. */
    juce::Typeface::Ptr typefaceFor (const juce::String& typefaceName);

private:
    // The font system may ask from any thread that lays out text.
    juce::CriticalSection lock;
    std::array<juce::Typeface::Ptr, numKeys> faces;
};
