/*
 * Resolves a typeface name to a table row and returns that row's face. The face is created from
 * the embedded bytes on first request and cached in faces at the same index. The table and faces
 * are parallel arrays of numKeys entries, so a row number means the same font in both. Lookup runs
 * before the lock is taken, since the table never changes once built; only the check-and-create of
 * a cached face is guarded.
 */
#include "gui/lookandfeel/EmbeddedTypefaces.h"

#include "TavrelFonts.h"

namespace
{
    struct EmbeddedFont
    {
        // The exact, case-sensitive key that rowFor compares against.
        const char* key;
        // The font file's bytes and their count in bytes, passed together when the face is
        // created.
        const char* data;
        int size;
    };

    // Comparison order; resources/fonts/README says why each file serves its key.
    const std::array<EmbeddedFont, EmbeddedTypefaces::numKeys>& embeddedTypefaceTable()
    {
        // Built on the first call; a function-local static is initialised once, even when two
        // threads call at the same time.
        static const std::array<EmbeddedFont, EmbeddedTypefaces::numKeys> table {{
            { "Robot Bold",                TavrelFonts::RobotoBold_ttf,               TavrelFonts::RobotoBold_ttfSize },
            { "Robot Medium",              TavrelFonts::RobotoMedium_ttf,             TavrelFonts::RobotoMedium_ttfSize },
            { "Robot Medium Italic",       TavrelFonts::RobotoMediumItalic_ttf,       TavrelFonts::RobotoMediumItalic_ttfSize },
            { "Robot Regular",             TavrelFonts::RobotoRegular_ttf,            TavrelFonts::RobotoRegular_ttfSize },
            { "Robot Bold Italic",         TavrelFonts::RobotoBoldItalic_ttf,         TavrelFonts::RobotoBoldItalic_ttfSize },
            { "DSEG7ClassicMini Regular",  TavrelFonts::DSEG7ClassicBold_ttf,         TavrelFonts::DSEG7ClassicBold_ttfSize },
            { "DSEG14ClassicMini Regular", TavrelFonts::DSEG14ClassicMiniRegular_ttf, TavrelFonts::DSEG14ClassicMiniRegular_ttfSize },
            { "Arrows",                    TavrelFonts::elusiveiconswebfont_ttf,      TavrelFonts::elusiveiconswebfont_ttfSize },
            { "Nevis",                     TavrelFonts::BebasNeueBold_otf,            TavrelFonts::BebasNeueBold_otfSize },
            { "Kanit Regular",             TavrelFonts::InterRegular_otf,             TavrelFonts::InterRegular_otfSize },
            { "Kanit Medium",              TavrelFonts::InterMedium_otf,              TavrelFonts::InterMedium_otfSize },
            { "Kanit Bold",                TavrelFonts::InterBold_otf,                TavrelFonts::InterBold_otfSize },
            { "Kanit SemiBold",            TavrelFonts::InterSemiBold_otf,            TavrelFonts::InterSemiBold_otfSize },
            { "Kanit Black",               TavrelFonts::InterBlack_otf,               TavrelFonts::InterBlack_otfSize },
            { "Refusetr",                  TavrelFonts::LeckerliOneRegular_ttf,       TavrelFonts::LeckerliOneRegular_ttfSize },
            { "Claire Hand Regular",       TavrelFonts::ComicNeueRegular_otf,         TavrelFonts::ComicNeueRegular_otfSize },
            { "Claire Hand Bold",          TavrelFonts::ComicNeueBold_otf,            TavrelFonts::ComicNeueBold_otfSize },
            { "Norican",                   TavrelFonts::KaushanScriptRegular_otf,     TavrelFonts::KaushanScriptRegular_otfSize },
            { "Gloria",                    TavrelFonts::HumorSans_ttf,                TavrelFonts::HumorSans_ttfSize },
        }};
        return table;
    }

    // Must stay the index of the "Robot Medium" row; reordering the table without updating this
    // changes the fallback face.
    constexpr size_t robotMediumRow = 1;

    // The first row whose key equals the name exactly; other names get "Robot Medium".
    size_t rowFor (const juce::String& typefaceName) noexcept
    {
        const auto& table = embeddedTypefaceTable();

        // A linear scan, so if a key were ever repeated the earlier row would win.
        for (size_t i = 0; i < table.size(); ++i)
            if (typefaceName == table[i].key)
                return i;

        return robotMediumRow;
    }
}

juce::Typeface::Ptr EmbeddedTypefaces::typefaceFor (const juce::String& typefaceName)
{
    const auto index = rowFor (typefaceName);

    const juce::ScopedLock sl (lock);
    auto& face = faces[index];

    // A null entry means the face has not been made yet. If creation yields null, the next call
    // tries again.
    if (face == nullptr)
    {
        const auto& font = embeddedTypefaceTable()[index];
        face = juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
    }

    // The reference-counted pointer is returned, so every caller shares the one cached face.
    return face;
}
