#pragma once

#include <juce_core/juce_core.h>

/** The two number formats of the value texts, independent of the locale and of how the
    framework's own number-to-text conversion rounds.
*/
namespace NumberText
{
    /** Exactly `decimals` digits after the point: |x| scaled by 10^decimals, plus 0.5, truncated,
        with "-" in front when x < 0 (so -0.004 gives "-0.00" and -0.0 gives "0.00"). A value
        that is not finite is written as `general` writes it.
    */
    juce::String fixed (double x, int decimals);

    /** The C locale's %g: at most six significant digits, no trailing zeros or point, the
        exponent form only below 0.0001 or from 1000000 on ("55", "1234.56", "12345.7").
    */
    juce::String general (double x);
}
