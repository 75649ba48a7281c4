#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Main.h"
#include "gui/panels/PresetListReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's menus: the main menu's items, the preset menu built from the preset folder tree,
    previous/next stepping through that list, the maker's web pages and the look of both menus.

    The preset list holds the full paths of the presets in menu order; the item id of entry i is
    i + 1. It is refilled from the preset folder's list whenever the preset menu opens and on every
    step; the reader reads that list off the message thread, and anew only when the folder changed.
*/
class VekMainMenuHandler
{
public:
    enum MainMenuItem
    {
        saveItem = 100000001,
        saveAsItem = 100000002,
        initializeItem = 100000003,
        setPresetFolderItem = 100000006,
        openPresetFolderItem = 100000007,
        homePageItem = 100000008,
        manualPageItem = 100000009,
        bugReportItem = 100000010,
        aboutItem = 100000013,
        resetWindowSizeItem = 100000014
    };

    VekMainMenuHandler();
    virtual ~VekMainMenuHandler();

    static bool isMainMenuItem (int itemId) noexcept;

    // The main menu, drawn by the menu look.
    juce::PopupMenu createMainMenu();

    // The disabled item that ends a preset menu whose list was cut short.
    static constexpr int omittedPresetsItem = 100000100;

    // Refills the preset list from the folder's list and returns the menu of it: one sub-menu per
    // sub-folder at any depth (side by side, even when empty, each named as the list names it),
    // each holding the presets directly in that folder, then the presets at the top of the
    // folder, then, when the walk left things out, a disabled item that says what.
    juce::PopupMenu buildPresetMenu (const PresetList& list);

    // Refills the preset list from the folder's list and moves to the next or previous preset,
    // wrapping at the ends; returns the preset's item id, or 0 when there is no current preset,
    // no folder or no preset.
    int stepPreset (bool next, const juce::String& currentPath, const PresetList& list);

    // The position in the folder's list (with at least one preset) that a step from the preset at
    // this path goes to. A path inside the folder steps from its place in the list, whether it is
    // listed or not (a preset that failed to load, or vanished); one elsewhere from the position
    // reached last.
    int neighbourOf (bool next, const juce::String& path, const PresetList& list) const;

    juce::StringArray presetPaths;
    int currentPresetIndex = -1;
    int presetMenuResult = 0;

    juce::HyperlinkButton homePageLink, manualPageLink, contactPageLink;
    Tavrel_CLAF_Main menuLookAndFeel;

    // Last, so that it is destroyed first: no list is read or answered for a handler going away.
    PresetListReader presetListReader;

private:
    void addPresetItems (juce::PopupMenu& menu, const PresetList& list, int end);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMainMenuHandler)
};
