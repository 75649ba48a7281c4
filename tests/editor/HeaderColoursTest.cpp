/*
 * Checks the colours of the header's six menu buttons and of the editor's menuLookAndFeel. Each
 * button must have each popup-menu colour specified on itself, not inherited, with the exact ARGB
 * value. The look and feel is checked by value only, for the popup-menu and combo-box colours used
 * when the menus are drawn.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

// The colours of the header's buttons and of the menus they open.
namespace
{
    using HeaderColours = EditorFixture;

    // An id, an ARGB colour and a label for the failure message.
    struct ColourCase { int id; juce::uint32 argb; const char* what; };
}

TEST_F (HeaderColours, TheMenuButtonsAndTheMenusCarryTheirColours)
{
    auto& v = *editor->guiMain;
    const ColourCase colours[] = {
        { juce::PopupMenu::backgroundColourId, 0xAA000000, "background" },
        { juce::PopupMenu::textColourId, 0x85FFFFFF, "text" },
        { juce::PopupMenu::highlightedTextColourId, 0xDDFFFFFF, "highlighted text" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xA01A8CFF, "highlighted background" },
    };

    for (auto* button : { &v.versionButton, &v.editionButton, &v.menuButton, &v.presetButton, &v.presetPrevButton, &v.presetNextButton })
        for (const auto& c : colours)
        {
            // isColourSpecified fails if the colour only comes from a parent or the look and feel.
            EXPECT_TRUE (button->isColourSpecified (c.id)) << button->getButtonText() << ", " << c.what;
            EXPECT_EQ (button->findColour (c.id), juce::Colour (c.argb)) << button->getButtonText() << ", " << c.what;
        }

    // Both menus are drawn by the menu look.
    const ColourCase menuColours[] = {
        { juce::PopupMenu::backgroundColourId, 0xD0000000, "background" },
        { juce::PopupMenu::textColourId, 0x85FFFFFF, "text" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x9F18B497, "highlighted background" },
        { juce::PopupMenu::highlightedTextColourId, 0xDDFFFFFF, "highlighted text" },
        { juce::PopupMenu::headerTextColourId, 0xFF121212, "header text" },
        { juce::ComboBox::backgroundColourId, 0xFF9F9F9F, "combo box background" },
        { juce::ComboBox::arrowColourId, 0xFF454545, "combo box arrow" },
        { juce::ComboBox::textColourId, 0xFF363636, "combo box text" },
        { juce::ComboBox::buttonColourId, 0xFFCCCCCC, "combo box button" },
    };

    // findColour on the look and feel has no per-component setting, so only the value is compared.
    for (const auto& c : menuColours)
        EXPECT_EQ (editor->menuLookAndFeel.findColour (c.id), juce::Colour (c.argb)) << "menu " << c.what;
}
