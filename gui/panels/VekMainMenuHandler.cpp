/*
 * Builds the main menu and the preset menu, and maps a picked preset id back to its file. Every
 * preset item gets id index + 1, and presetPaths is filled in the same order, so an id selects its
 * path. buildPresetMenu and stepPreset both refill presetPaths. stepPreset also keeps
 * currentPresetIndex, so a later step can still find its place when the current path is no longer
 * listed. A return of 0 means nothing to load.
 */
#include "gui/panels/VekMainMenuHandler.h"

namespace
{
    juce::URL makerPage (const char* path)
    {
        // The address is https followed by the build's host macro and the given path.
        return juce::URL (juce::String ("https://") + TAVREL_WEB_HOST + path);
    }

    juce::String omittedText (const PresetList& list)
    {
        juce::StringArray omitted;

        if (list.tooDeep)
            omitted.add ("folders more than " + juce::String (PresetList::maxDepth) + " levels down");

        if (list.tooManyEntries)
            omitted.add ("everything after the first " + juce::String (PresetList::maxEntries) + " files and folders");

        // When both flags are set, the two phrases are joined by ", and ".
        return "Not listed: " + omitted.joinIntoString (", and ");
    }
}

// The links get their addresses as they are built: assigning a URL later copies its empty POST
// data through a null pointer.
VekMainMenuHandler::VekMainMenuHandler()
    : homePageLink ({}, makerPage ("/")),
      manualPageLink ({}, makerPage ("/pellam_manual/")),
      contactPageLink ({}, makerPage ("/contact/"))
{
    menuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xD0000000));
    menuLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0x85FFFFFF));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x9F18B497));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xDDFFFFFF));
    menuLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFF121212));
    menuLookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF9F9F9F));
    menuLookAndFeel.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFF454545));
    menuLookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colour (0xFF363636));
    menuLookAndFeel.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xFFCCCCCC));
}

VekMainMenuHandler::~VekMainMenuHandler()
{
    presetPaths.clear();
}

bool VekMainMenuHandler::isMainMenuItem (int itemId) noexcept
{
    // Only the ten main-menu ids count; every other id returns false.
    switch (itemId)
    {
        case saveItem: case saveAsItem: case initializeItem: case setPresetFolderItem: case openPresetFolderItem:
        case homePageItem: case manualPageItem: case bugReportItem: case aboutItem: case resetWindowSizeItem:
            return true;
        default:
            return false;
    }
}

juce::PopupMenu VekMainMenuHandler::createMainMenu()
{
    juce::PopupMenu menu;
    // The menu uses this handler's own look and feel, whose colours the constructor sets.
    menu.setLookAndFeel (&menuLookAndFeel);

    menu.addItem (saveItem, "Save");
    menu.addItem (saveAsItem, "Save as...");
    menu.addSeparator();
    menu.addItem (initializeItem, "Initialize All Param Values");
    menu.addSeparator();
    menu.addItem (setPresetFolderItem, "Set Preset Folder Location");
    menu.addItem (openPresetFolderItem, "Open Preset Folder");
    menu.addSeparator();
    menu.addItem (resetWindowSizeItem, "Reset Window Size");
    menu.addSeparator();
    menu.addItem (homePageItem, "Visit VEK-Plugins");
    menu.addItem (manualPageItem, "Go to Manual Page");
    menu.addItem (bugReportItem, "Bug Report");
    menu.addSeparator();
    menu.addItem (aboutItem, "About");
    return menu;
}

void VekMainMenuHandler::addPresetItems (juce::PopupMenu& menu, const PresetList& list, int end)
{
    // The loop carries on from the current size of presetPaths, so each item's id minus one is its
    // index in both list.presetPaths and presetPaths; end is exclusive.
    for (auto i = presetPaths.size(); i < end; ++i)
    {
        menu.addItem (i + 1, list.presetNames[i]);
        presetPaths.add (list.presetPaths[i]);
    }
}

juce::PopupMenu VekMainMenuHandler::buildPresetMenu (const PresetList& list)
{
    presetPaths.clear();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);

    for (const auto& subFolder : list.subFolders)
    {
        juce::PopupMenu subMenu;
        // This relies on list.presetPaths holding each subfolder's presets together, in subFolders
        // order. For example, subfolders holding 3 and 2 presets take ids 1 to 3 and 4 to 5.
        addPresetItems (subMenu, list, presetPaths.size() + subFolder.numPresets);
        menu.addSubMenu (subFolder.name, subMenu, true);
    }

    // Whatever follows the subfolders' presets goes on the top level.
    addPresetItems (menu, list, list.presetPaths.size());

    if (list.isCut())
    {
        menu.addSeparator();
        // A disabled item that says what was left out of the list.
        menu.addItem (omittedPresetsItem, omittedText (list), false);
    }

    return menu;
}

int VekMainMenuHandler::stepPreset (bool next, const juce::String& currentPath, const PresetList& list)
{
    // With no current path or no folder, there is nothing to step from.
    if (currentPath.isEmpty() || list.folder.isEmpty())
        return 0;

    // The list's paths are copied here so that the returned id can later be looked up in
    // presetPaths.
    presetPaths = list.presetPaths;

    if (presetPaths.isEmpty())
        return 0;

    currentPresetIndex = neighbourOf (next, currentPath, list);
    return currentPresetIndex + 1;
}

int VekMainMenuHandler::neighbourOf (bool next, const juce::String& path, const PresetList& list) const
{
    const auto n = list.presetPaths.size();
    const auto place = list.placeOf (path);
    int position = 0;

    if (place >= 0)
        position = next ? place + (list.presetPaths[place] == path ? 1 : 0) : place - 1;
    else
        // A position left over from a longer list steps back from the end of this one.
        position = next ? currentPresetIndex + 1 : juce::jmin (currentPresetIndex - 1, n - 1);

    // Stepping past the end wraps to the first preset, and a negative position wraps to the last.
    // With n = 4, next from index 3 gives 0, and previous from index 0 gives 3.
    if (position >= n)
        return 0;

    return position < 0 ? n - 1 : position;
}
