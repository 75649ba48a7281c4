#pragma once

#include "gui/lookandfeel/SharedDefaultLookAndFeel.h"
#include "plugin/DiskThread.h"
#include "gui/panels/EditorServices.h"
#include "gui/panels/PresetFileReader.h"
#include "gui/panels/Tavrel_GuiMain.h"
#include "gui/panels/VekMainMenuHandler.h"
#include "plugin/Tavrel_freeAudioProcessor.h"

#include <memory>

/** The plug-in's window: the main view filling it, a resize corner that keeps the design aspect
    ratio between 0.4 and 8 times the design size, and the commands behind the header buttons
    (undo and redo, A/B compare and copy, the output lock, the main menu, the preset menu and
    previous/next preset stepping).

    The window size is stored in the settings file half a second after the last resize (never
    merely by opening the editor); preset loads are kept at least a quarter of a second apart.
    Menus, choosers and message boxes are asynchronous: their answers reach an editor only while
    it is still open. The preset button, the compare toggle and the lock toggle show the
    processor's preset name, snapshot and output lock however they change, on whatever thread:
    the processor hands every change over to the message thread. The preset folder and the
    preset files are read, and the default preset folder made when first needed, on other
    threads, so the message thread never waits for them: the preset menu opens once its list is
    read, "Open Preset Folder" and "Save as" from the preset folder go on once the folder is
    looked at, a step is taken once the folder is found unchanged or read again, and a preset
    picked either way is loaded once its file is read, unless the next pick came first. A preset
    that fails to load leaves no current preset, and steps go on from its place. Closing the
    editor never waits for the folder and drops what is still being read. No part of the window
    takes the keyboard focus: keys belong to the host.
*/
class Tavrel_freeAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public VekMainMenuHandler,
                                        public juce::Button::Listener,
                                        public juce::MultiTimer,
                                        private juce::ChangeListener
{
public:
    enum TimerId
    {
        windowSizeTimer = 0, // stores the window size after the last resize
        presetLoadTimer = 1  // allows the next preset load
    };

    static constexpr int windowSizeSaveDelayMs = 500;
    static constexpr int presetLoadGapMs = 250;

    explicit Tavrel_freeAudioProcessorEditor (Tavrel_freeAudioProcessor& processor);

    // With other desktop services in place of the real ones (tests).
    Tavrel_freeAudioProcessorEditor (Tavrel_freeAudioProcessor& processor, std::unique_ptr<EditorServices> services);

    ~Tavrel_freeAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button* button) override;

    void showMainMenu (juce::Button& menuButton);
    void showPresetMenu (juce::Button& presetButton);
    void handleMenuResult (int itemId);
    void savePresetAs();

    // Whether a look at the preset folder, for "Open Preset Folder" or "Save as", still waits for
    // its answer.
    bool isLookingAtPresetFolder() const noexcept    { return presetFolderLooksAwaited > 0; }

    // The placement and size of the two menus, from the editor's current size.
    juce::PopupMenu::Options mainMenuOptions (juce::Button& menuButton) const;
    juce::PopupMenu::Options presetMenuOptions (juce::Button& presetButton) const;

    std::unique_ptr<Tavrel_GuiMain> guiMain;

    // Shared by every open editor, so closing one leaves the others' fonts and message boxes alone.
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> mainLookAndFeel;

    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    const float designWidth = PluginSettingState::designWidth;
    const float designHeight = PluginSettingState::designHeight;
    bool presetLoadAllowed = true;
    Tavrel_freeAudioProcessor* const pluginProcessor;
    PresetFileReader presetFileReader;

private:
    // The processor's preset name, active snapshot and output lock, as its last change left them.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showProcessorState();

    // Holds the processor's state lock, so a host saving its project meanwhile sees a whole step.
    void compareClicked (juce::Button& button, bool isOn);
    void stepAndLoadPreset (bool next);
    void stepAndLoadPreset (bool next, const PresetList& list);
    void showPresetMenu (const PresetList& list, juce::Button& presetButton);
    void loadPreset (int itemId, const juce::StringArray& paths);
    void applyPreset (const PresetFileReader::Preset& preset);

    void saveToCurrentPreset();
    void chooseFileToSave (const juce::File& start);
    void saveChosenFile (const juce::File& chosen);
    void saveAs (const juce::File& target);
    void writePreset (const juce::File& target);
    bool mayOverwrite (const juce::File& file) const;

    void initializeAllParameters();
    void choosePresetFolder();
    void openPresetFolder();
    void showPresetFolder (const juce::File& folder, bool found);

    // Hands the preset folder, and whether it is one, to `then` on the message thread once a disk
    // thread has looked at it, having made the default folder first when it was missing; nothing
    // if the editor closed meanwhile.
    void lookAtPresetFolder (std::function<void (const juce::File& folder, bool found)> then);
    static bool isDefaultPresetFolder (const juce::String& folder);

    // Menus stay open after their target is gone until the mouse moves: the editor closes them.
    template <typename Callback>
    void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, Callback callback);
    bool hasOpenMenu() const;

    juce::String currentPresetPath() const;

    // The current preset, or else the one whose load failed last: where previous/next step from.
    juce::String stepOrigin() const;
    juce::String presetFolderPath() const;

    // The editor's own copies of the processor's preset name and snapshot index (message thread
    // only): the preset button and the compare toggle refer to them.
    juce::Value shownPresetName, shownSnapshotIndex;

    std::unique_ptr<EditorServices> services;
    std::vector<juce::Component::SafePointer<juce::Component>> openMenus;
    juce::uint32 presetLoadAllowedAt = 0;
    bool presetMenuAwaited = false;   // the preset menu's list is being read
    int presetFolderLooksAwaited = 0; // looks at the preset folder not answered yet
    DiskThread folderLookup;          // whether the preset folder is there, for opening it or Save as

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_freeAudioProcessorEditor)
};
