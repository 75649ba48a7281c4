/*
 * Checks the typeface lookup of the base look and of the shared default look. faceCases pairs each
 * font key with the family and style its embedded file carries. describe turns a typeface into
 * "family / style", or "no face" for a null pointer, and lookedUp runs a font through a look's
 * getTypefaceForFont. The first group checks that each key reaches its own face whatever the style
 * flags, that any other name falls back to the Medium face, and that faces are shared between look
 * instances. The second group holds SharedDefaultLookAndFeel through SharedResourcePointer and
 * checks the default look, the font lookup and the colours while holders live, and what returns
 * once the last one is gone.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

#include <set>

namespace
{
    struct FaceCase
    {
        const char* key;
        const char* family;   // as the embedded file's name table gives it
        const char* style;
    };

    // The files in resources/fonts and the names their own name tables carry.
    const FaceCase faceCases[] = {
        { "Robot Bold",                "Roboto",              "Bold" },
        { "Robot Medium",              "Roboto",              "Medium" },
        { "Robot Medium Italic",       "Roboto",              "Medium Italic" },
        { "Robot Regular",             "Roboto",              "Regular" },
        { "Robot Bold Italic",         "Roboto",              "Bold Italic" },
        { "DSEG7ClassicMini Regular",  "DSEG7 Classic",       "Bold" },
        { "DSEG14ClassicMini Regular", "DSEG14 Classic Mini", "Regular" },
        { "Arrows",                    "elusiveicons",        "Medium" },
        { "Nevis",                     "Bebas Neue",          "Bold" },
        { "Kanit Regular",             "Inter",               "Regular" },
        { "Kanit Medium",              "Inter",               "Medium" },
        { "Kanit Bold",                "Inter",               "Bold" },
        { "Kanit SemiBold",            "Inter",               "Semi Bold" },
        { "Kanit Black",               "Inter",               "Black" },
        { "Refusetr",                  "Leckerli One",        "Regular" },
        { "Claire Hand Regular",       "Comic Neue",          "Regular" },
        { "Claire Hand Bold",          "Comic Neue",          "Bold" },
        { "Norican",                   "Kaushan Script",      "Regular" },
        { "Gloria",                    "Humor Sans",          "Regular" },
    };

    juce::String describe (const juce::Typeface::Ptr& face)
    {
        // A null face becomes "no face", so a failed lookup shows up in the failure message
        // instead of being dereferenced.
        return face == nullptr ? juce::String ("no face") : face->getName() + " / " + face->getStyle();
    }

    juce::String lookedUp (juce::LookAndFeel& look, const juce::Font& font)
    {
        return describe (look.getTypefaceForFont (font));
    }

    // The description every unlisted name is expected to resolve to, including a font with no name
    // given.
    const juce::String robotMedium = "Roboto / Medium";
}

TEST (TypefaceLookup, EveryKeyResolvesToItsFilesFamilyAndStyle)
{
    Tavrel_CLAF_Base look;
    // Raw pointers, so two keys that resolved to the same Typeface object would count once and
    // fail the size check.
    std::set<juce::Typeface*> faces;

    for (const auto& c : faceCases)
    {
        const auto face = look.getTypefaceForFont (juce::Font (c.key, 12.0f, juce::Font::plain));
        EXPECT_EQ (describe (face), juce::String (c.family) + " / " + c.style) << "key \"" << c.key << "\"";
        faces.insert (face.get());
    }

    // Nineteen keys, nineteen files: no key falls back to another's face.
    EXPECT_EQ (faces.size(), std::size (faceCases));
}

TEST (TypefaceLookup, TheStyleFlagsDoNotChooseAnotherFile)
{
    Tavrel_CLAF_Base look;
    // All four combinations of bold and italic; the expected result is always the file's own
    // style, so only the key chooses the face.
    const int flags[] = { juce::Font::plain, juce::Font::bold, juce::Font::italic, juce::Font::bold | juce::Font::italic };

    for (const auto& c : faceCases)
        for (auto f : flags)
            EXPECT_EQ (lookedUp (look, juce::Font (c.key, 20.0f, f)), juce::String (c.family) + " / " + c.style)
                << "key \"" << c.key << "\" with style flags " << f;

    // A font built without a name still reaches the Medium fallback when bold.
    EXPECT_EQ (lookedUp (look, juce::Font (13.0f, juce::Font::bold)), robotMedium) << "default name, bold";
}

TEST (TypefaceLookup, AnyOtherNameGetsRobotMedium)
{
    Tavrel_CLAF_Base look;
    // Each name differs from a key by letter case, surrounding spaces or length, or is a family
    // name from the table or a platform default, so a lookup by family or by loose matching would
    // fail here.
    const juce::String otherNames[] = {
        "", "robot bold", "Robot Bold ", " Robot Bold", "Robot", "Roboto", "Gloria Hallelujah", "DSEG7 Classic",
        juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultSerifFontName(),
        juce::Font::getDefaultMonospacedFontName(),
    };

    for (const auto& name : otherNames)
    {
        EXPECT_EQ (lookedUp (look, juce::Font (name, 12.0f, juce::Font::plain)), robotMedium) << "name \"" << name << "\"";
        EXPECT_EQ (lookedUp (look, juce::Font (name, 12.0f, juce::Font::bold)), robotMedium) << "name \"" << name << "\", bold";
    }
}

TEST (TypefaceLookup, EachFaceIsLoadedOnceAndSharedByAllLooks)
{
    Tavrel_CLAF_Base first;
    Tavrel_CLAF_Base second;
    const juce::Font font ("Robot Bold", 12.0f, juce::Font::bold);

    const auto face = first.getTypefaceForFont (font);
    // Equal pointers on repeated calls and across two look instances show that the face is held
    // once and shared rather than loaded per look or per call.
    EXPECT_EQ (face.get(), first.getTypefaceForFont (font).get());
    EXPECT_EQ (face.get(), second.getTypefaceForFont (font).get());
    EXPECT_NE (face.get(), first.getTypefaceForFont (juce::Font ("Robot Medium", 12.0f, juce::Font::bold)).get());
}

//==============================================================================
TEST (DefaultLookAndFeel, FontsResolveThroughTheEmbeddedFacesWhileInstalled)
{
    {
        juce::SharedResourcePointer<SharedDefaultLookAndFeel> holder;
        // While a holder lives, the framework's default look is the holder's look.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &holder->getLookAndFeel());
        EXPECT_EQ (describe (juce::Font ("Robot Bold", 14.0f, juce::Font::bold).getTypefacePtr()), "Roboto / Bold");
        EXPECT_EQ (describe (juce::Font (14.0f, juce::Font::bold).getTypefacePtr()), robotMedium);
        EXPECT_EQ (describe (juce::Font ("Gloria", 14.0f, juce::Font::bold).getTypefacePtr()), "Humor Sans / Regular");
    }

    // Once the block's holder is gone, the default look is no longer a Tavrel_CLAF_Main.
    EXPECT_EQ (dynamic_cast<Tavrel_CLAF_Main*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (DefaultLookAndFeel, InstallingItClearsFacesCachedBeforeIt)
{
    // Looked up through the framework's own default first, so the cache holds a system face.
    const auto before = describe (juce::Font ("Robot Bold", 15.0f, juce::Font::bold).getTypefacePtr());
    // Stops the test if the machine's own fonts already give this face, since the before and after
    // results could then not be told apart.
    ASSERT_NE (before, "Roboto / Bold") << "the machine's fonts have no face of that name";

    {
        juce::SharedResourcePointer<SharedDefaultLookAndFeel> holder;
        EXPECT_EQ (describe (juce::Font ("Robot Bold", 15.0f, juce::Font::bold).getTypefacePtr()), "Roboto / Bold")
            << "before installing: " << before;
    }

    EXPECT_EQ (describe (juce::Font ("Robot Bold", 15.0f, juce::Font::bold).getTypefacePtr()), before)
        << "the system face again once the last holder is gone";
}

TEST (DefaultLookAndFeel, ClosingOneOfTwoEditorsLeavesTheOtherIntact)
{
    // Held through unique_ptr so the two holders can be released one at a time, in a chosen order.
    auto first = std::make_unique<juce::SharedResourcePointer<SharedDefaultLookAndFeel>>();
    auto second = std::make_unique<juce::SharedResourcePointer<SharedDefaultLookAndFeel>>();
    auto* shared = &(*first)->getLookAndFeel();
    EXPECT_EQ (shared, &(*second)->getLookAndFeel());

    // Releasing one holder must leave the default look, the embedded fonts and the colours in
    // place for the other.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (describe (juce::Font ("Robot Regular", 11.0f, juce::Font::plain).getTypefacePtr()), "Roboto / Regular");
    EXPECT_EQ (shared->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xC5062D26));

    second.reset();
    EXPECT_NE (dynamic_cast<Tavrel_CLAF_Main*> (&juce::LookAndFeel::getDefaultLookAndFeel()), shared);
}

TEST (DefaultLookAndFeel, CarriesTheAlertWindowAndTextButtonColours)
{
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> holder;
    auto& look = holder->getLookAndFeel();

    // Each colour id with the exact ARGB value the shared look must return for it.
    const struct { int id; juce::uint32 argb; const char* name; } cases[] = {
        { juce::AlertWindow::backgroundColourId, 0xC5062D26, "alert background" },
        { juce::AlertWindow::textColourId,       0x6FE9FCF8, "alert text" },
        { juce::AlertWindow::outlineColourId,    0xAA35E3C3, "alert outline" },
        { juce::TextButton::buttonColourId,      0x0035E3C3, "button" },
        { juce::TextButton::buttonOnColourId,    0x0035E3C3, "button on" },
        { juce::TextButton::textColourOffId,     0x78E9FCF8, "text off" },
        { juce::TextButton::textColourOnId,      0x00E9FCF8, "text on" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << c.name;
}
