/*
 * Formats doubles as text through std::to_chars. fixed rounds the magnitude half up to whole units
 * of the last decimal and places the point itself. Non-finite values, and general, use
 * six-significant-digit general notation.
 */
#include "gui/framework/NumberText.h"

#include <charconv>
#include <cmath>

namespace NumberText
{
    namespace
    {
        juce::String toChars (double x, std::chars_format format, int precision)
        {
            char buffer[400];
            const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, format, precision);
            return juce::String (buffer, (size_t) (result.ptr - buffer));
        }
    }

    juce::String fixed (double x, int decimals)
    {
        if (! std::isfinite (x))
            return general (x);

        // For -3.14159 with 2 decimals, 314.159 rounds to 314 and gives "3.14", then the sign is
        // added; padding to decimals + 1 digits turns 5 into "0.05".
        const auto scaled = std::floor (std::abs (x) * std::pow (10.0, decimals) + 0.5);
        auto digits = toChars (scaled, std::chars_format::fixed, 0).paddedLeft ('0', decimals + 1);
        const auto point = digits.length() - decimals;
        auto text = digits.substring (0, point) + "." + digits.substring (point);

        return x < 0.0 ? "-" + text : text;
    }

    juce::String general (double x)
    {
        return toChars (x, std::chars_format::general, 6);
    }
}
