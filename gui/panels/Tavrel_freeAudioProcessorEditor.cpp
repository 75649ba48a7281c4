#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"

#include "gui/panels/PresetFiles.h"

#include <optional>

namespace
{
    constexpr juce::uint32 backgroundColour = 0xFFE0E0DB;

    const char* const aboutText = "Tavrel_free " JucePlugin_VersionString " by VEK-Plugins, 2026\n"
                                  "\n"
                                  "VST is a registered trademark of Steinberg Media Technologies GmbH.\n"
                                  "Audio Units is a trademark of Apple Inc.";

    using SafeEditor = juce::Component::SafePointer<Tavrel_freeAudioProcessorEditor>;

    // "The preset could not be <what>", the file, and the cause, which the readers and writers
    // give in lower case, as a sentence of its own.
    juce::String presetFailureMessage (const juce::String& what, const juce::File& file, const juce::String& cause)
    {
        return "The preset could not be " + what + "\n" + file.getFullPathName() + "\n"
               + cause.substring (0, 1).toUpperCase() + cause.substring (1) + ".";
    }
}

Tavrel_freeAudioProcessorEditor::Tavrel_freeAudioProcessorEditor (Tavrel_freeAudioProcessor& owner)
    : Tavrel_freeAudioProcessorEditor (owner, std::make_unique<DesktopEditorServices>())
{
}

Tavrel_freeAudioProcessorEditor::Tavrel_freeAudioProcessorEditor (Tavrel_freeAudioProcessor& owner,
                                                                  std::unique_ptr<EditorServices> desktopServices)
    : juce::AudioProcessorEditor (owner),
      pluginProcessor (&owner),
      services (std::move (desktopServices))
{
    // Listening first, so that no change made on another thread meanwhile goes unseen.
    owner.editorState.addChangeListener (this);
    const auto shown = owner.editorState.read();
    shownPresetName = shown.presetName;
    shownSnapshotIndex = shown.snapshotIndex;

    auto& engine = *owner.engine;
    guiMain = std::make_unique<Tavrel_GuiMain> (*owner.valueTreeState, this,
                                                juce::Value (engine.meterLeft), juce::Value (engine.meterRight),
                                                shownPresetName, shownSnapshotIndex, shown.outputLocked);
    addAndMakeVisible (*guiMain);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &sizeConstrainer);
    addAndMakeVisible (*resizeCorner);
    Tavrel_GuiCommon::leaveKeysToHost (*this);

    sizeConstrainer.setSizeLimits ((int) (designWidth * PluginSettingState::minimumScale),
                                   (int) (designHeight * PluginSettingState::minimumScale),
                                   (int) (designWidth * PluginSettingState::maximumScale),
                                   (int) (designHeight * PluginSettingState::maximumScale));
    sizeConstrainer.setFixedAspectRatio (designWidth / designHeight);

    // The processor brought the stored size within the limits when it read the settings file.
    if (owner.windowWidth > 0)
        setSize (owner.windowWidth, owner.windowHeight);
    else
        setSize (owner.defaultWindowWidth, owner.defaultWindowHeight);

    setBufferedToImage (true);

    // Opening the editor is not a resize worth storing.
    stopTimer (windowSizeTimer);
}

Tavrel_freeAudioProcessorEditor::~Tavrel_freeAudioProcessorEditor()
{
    pluginProcessor->editorState.removeChangeListener (this);

    // Message boxes placed over this editor go first; choosers still open close with them.
    services.reset();

    // The framework's own way lets go of the menus' looks, which die with this editor. A user has
    // one menu open at a time, so the open menus are this editor's.
    if (hasOpenMenu())
        juce::PopupMenu::dismissAllActiveMenus();

    stopTimer (windowSizeTimer);
    stopTimer (presetLoadTimer);
    guiMain.reset();
    resizeCorner.reset();

    // A drag the user was making ends with its control.
    pluginProcessor->endOpenGestures();
}

void Tavrel_freeAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void Tavrel_freeAudioProcessorEditor::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (guiMain != nullptr)
        guiMain->setBounds (0, 0, w, h);

    if (resizeCorner != nullptr)
    {
        const auto s = juce::roundToInt ((float) w * 0.022f);
        resizeCorner->setBounds (w - s, h - s, s, s);
    }

    startTimer (windowSizeTimer, windowSizeSaveDelayMs);
}

void Tavrel_freeAudioProcessorEditor::timerCallback (int timerID)
{
    if (timerID == windowSizeTimer)
    {
        stopTimer (windowSizeTimer);

        if (getWidth() != pluginProcessor->windowWidth)
        {
            pluginProcessor->windowWidth = getWidth();
            pluginProcessor->windowHeight = getHeight();
            pluginProcessor->saveSettings();
        }
    }
    else if (timerID == presetLoadTimer)
    {
        // The timer thread may fire a freshly started timer early; the gap is measured here.
        const auto remaining = (juce::int32) (presetLoadAllowedAt - juce::Time::getMillisecondCounter());

        if (remaining > 0)
        {
            startTimer (presetLoadTimer, remaining);
            return;
        }

        stopTimer (presetLoadTimer);
        presetLoadAllowed = true;
    }
}

//==============================================================================
void Tavrel_freeAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const auto id = button->getComponentID();
    const auto isOn = button->getToggleState();
    auto& plugin = *pluginProcessor;

    if (id == "undo")
        plugin.undo();
    else if (id == "redo")
        plugin.redo();
    else if (id == "outLock")
        plugin.setOutputLock (isOn);
    else if (id == "comparebutton")
        compareClicked (*button, isOn);
    else if (id == "snapshot_copypaste")
        plugin.copySnapshot();
    else if (id == "menu")
        showMainMenu (*button);
    else if (id == "preset")
        showPresetMenu (*button);
    else if (id == "preset_left")
        stepAndLoadPreset (false);
    else if (id == "preset_right")
        stepAndLoadPreset (true);
}

void Tavrel_freeAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showProcessorState();
}

void Tavrel_freeAudioProcessorEditor::showProcessorState()
{
    const auto shown = pluginProcessor->editorState.read();
    shownPresetName = shown.presetName;
    shownSnapshotIndex = shown.snapshotIndex;
    guiMain->outputPanel->lockButton.setToggleState (shown.outputLocked, juce::dontSendNotification);
}

void Tavrel_freeAudioProcessorEditor::compareClicked (juce::Button& button, bool isOn)
{
    auto& plugin = *pluginProcessor;
    const juce::ScopedLock lock (plugin.stateLock);

    // While a load is applying its values the click is taken back: the toggle returns to the
    // snapshot that is still active, which the processor keeps.
    if (plugin.busyFlag)
    {
        button.setToggleState (plugin.editorState.read().snapshotIndex != 0, juce::dontSendNotification);
        return;
    }

    plugin.switchSnapshot (isOn ? 1 : 0);
    guiMain->copyButton.setButtonText (guiMain->compareButton.getToggleState() ? "B > A" : "A > B");
    plugin.startTimerAtLeast (VekParamBase::busyTimer, VekParamBase::busyAfterCompareMs);
}

//==============================================================================
juce::String Tavrel_freeAudioProcessorEditor::currentPresetPath() const
{
    const juce::ScopedLock lock (pluginProcessor->stateLock);
    return pluginProcessor->currentPresetPath;
}

juce::String Tavrel_freeAudioProcessorEditor::stepOrigin() const
{
    const juce::ScopedLock lock (pluginProcessor->stateLock);
    const auto& plugin = *pluginProcessor;
    return plugin.currentPresetPath.isNotEmpty() ? plugin.currentPresetPath : plugin.failedPresetPath;
}

juce::String Tavrel_freeAudioProcessorEditor::presetFolderPath() const
{
    return pluginProcessor->presetLocation.toString();
}

juce::PopupMenu::Options Tavrel_freeAudioProcessorEditor::mainMenuOptions (juce::Button& menuButton) const
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&menuButton)
        .withMinimumWidth ((int) (0.23f * (float) getWidth()))
        .withMaximumNumColumns (16)
        .withStandardItemHeight ((int) (0.058f * (float) getHeight()));
}

juce::PopupMenu::Options Tavrel_freeAudioProcessorEditor::presetMenuOptions (juce::Button& presetButton) const
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&presetButton)
        .withParentComponent (presetButton.getTopLevelComponent())
        .withMinimumWidth ((int) (0.2f * (float) getWidth()))
        .withMaximumNumColumns (8)
        .withStandardItemHeight ((int) (0.058f * (float) getHeight()));
}

template <typename Callback>
void Tavrel_freeAudioProcessorEditor::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, Callback callback)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    const auto modalBefore = modal.getNumModalComponents();

    menu.showMenuAsync (options, std::move (callback));

    // An empty menu is not shown.
    openMenus.erase (std::remove (openMenus.begin(), openMenus.end(), nullptr), openMenus.end());

    if (modal.getNumModalComponents() > modalBefore)
        openMenus.emplace_back (juce::Component::getCurrentlyModalComponent());
}

bool Tavrel_freeAudioProcessorEditor::hasOpenMenu() const
{
    return std::any_of (openMenus.begin(), openMenus.end(), [] (const auto& menu) { return menu != nullptr; });
}

void Tavrel_freeAudioProcessorEditor::showMainMenu (juce::Button& menuButton)
{
    showMenu (createMainMenu(), mainMenuOptions (menuButton),
              [editor = SafeEditor (this), button = juce::Component::SafePointer<juce::Button> (&menuButton)] (int result) {
                  if (editor != nullptr && result > 0)
                      editor->handleMenuResult (result);

                  if (button != nullptr)
                      button->setState (juce::Button::buttonNormal);
              });
}

void Tavrel_freeAudioProcessorEditor::showPresetMenu (juce::Button& presetButton)
{
    const auto folder = presetFolderPath();

    // A click while the list is being read opens no second menu.
    if (folder.isEmpty() || presetMenuAwaited)
        return;

    presetMenuResult = 0;
    presetMenuAwaited = true;

    const auto answer = [editor = SafeEditor (this), button = juce::Component::SafePointer<juce::Button> (&presetButton)] (const auto& list) {
        if (editor == nullptr)
            return;

        editor->presetMenuAwaited = false;

        // Another menu opened meanwhile keeps the screen.
        if (button != nullptr && ! editor->hasOpenMenu())
            editor->showPresetMenu (*list, *button);
    };

    // The default folder is made when first needed, by the reader, before it reads it.
    presetListReader.request (folder, answer, isDefaultPresetFolder (folder));
}

void Tavrel_freeAudioProcessorEditor::showPresetMenu (const PresetList& list, juce::Button& presetButton)
{
    // The menu answers from the list it was built with, whatever happens to presetPaths meanwhile.
    auto menu = buildPresetMenu (list);
    showMenu (std::move (menu), presetMenuOptions (presetButton),
              [editor = SafeEditor (this), paths = presetPaths] (int result) {
                  if (editor == nullptr)
                      return;

                  editor->presetMenuResult = result;

                  if (result > 0)
                  {
                      editor->loadPreset (result, paths);
                      juce::Component::unfocusAllComponents();
                  }
              });
}

void Tavrel_freeAudioProcessorEditor::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case saveItem:              saveToCurrentPreset(); break;
        case saveAsItem:            savePresetAs(); break;
        case initializeItem:        initializeAllParameters(); break;
        case setPresetFolderItem:   choosePresetFolder(); break;
        case openPresetFolderItem:  openPresetFolder(); break;
        case homePageItem:          services->openWebPage (homePageLink.getURL()); break;
        case manualPageItem:        services->openWebPage (manualPageLink.getURL()); break;
        case bugReportItem:         services->openWebPage (contactPageLink.getURL()); break;
        case aboutItem:             services->showMessage (aboutText, this); break;
        case resetWindowSizeItem:   setSize (pluginProcessor->defaultWindowWidth, pluginProcessor->defaultWindowHeight); break;
        default:                    loadPreset (itemId, presetPaths); break;
    }
}

//==============================================================================
void Tavrel_freeAudioProcessorEditor::stepAndLoadPreset (bool next)
{
    const auto folder = presetFolderPath();

    if (stepOrigin().isEmpty() || folder.isEmpty())
        return;

    // The reader looks whether the folder still matches the list read last, and reads it again
    // when it does not.
    presetListReader.request (folder, [editor = SafeEditor (this), next] (const auto& list) {
        if (editor != nullptr)
            editor->stepAndLoadPreset (next, *list);
    });
}

void Tavrel_freeAudioProcessorEditor::stepAndLoadPreset (bool next, const PresetList& list)
{
    const auto itemId = stepPreset (next, stepOrigin(), list);

    if (itemId >= 1 && itemId <= presetPaths.size())
        handleMenuResult (itemId);
}

void Tavrel_freeAudioProcessorEditor::loadPreset (int itemId, const juce::StringArray& paths)
{
    if (! presetLoadAllowed || itemId < 1 || itemId > paths.size())
        return;

    presetLoadAllowed = false;
    presetLoadAllowedAt = juce::Time::getMillisecondCounter() + (juce::uint32) presetLoadGapMs;
    startTimer (presetLoadTimer, presetLoadGapMs);

    presetFileReader.read (PresetFiles::fileFromPath (paths[itemId - 1]), [editor = SafeEditor (this)] (const auto& preset) {
        if (editor != nullptr)
            editor->applyPreset (preset);
    });
}

void Tavrel_freeAudioProcessorEditor::applyPreset (const PresetFileReader::Preset& preset)
{
    auto& plugin = *pluginProcessor;
    const auto& file = preset.file;
    const auto readable = preset.state != nullptr;
    auto failure = preset.failure;

    {
        const juce::ScopedLock lock (plugin.stateLock);

        // The preset's path belongs to the load's undo step. A file that loads nothing makes no
        // step: undoing it would change nothing the user sees.
        std::optional<VekParamBase::OwnUndoStep> step;
        step.emplace (plugin);
        const auto result = plugin.loadPreset (preset.state.get());

        if (! result.accepted)
            step.reset();

        // A file that is no plug-in state stays the current preset; one that cannot be read or
        // is not well-formed XML does not, but steps go on from its place. The current preset
        // is shown by its file's name, which Save keeps, not by the name stored inside it.
        plugin.currentPresetPath = readable ? file.getFullPathName() : juce::String();
        plugin.failedPresetPath = readable ? juce::String() : file.getFullPathName();

        if (readable)
        {
            plugin.setPresetName (file.getFileNameWithoutExtension());
            PresetFiles::rememberOwnFile (file);
        }

        if (readable && ! result.accepted)
            failure = "it holds no preset of Tavrel_free";
    }

    if (failure.isNotEmpty())
        services->showMessage (presetFailureMessage ("loaded from", file, failure), this);
}

//==============================================================================
bool Tavrel_freeAudioProcessorEditor::mayOverwrite (const juce::File& file) const
{
    return PresetFiles::isOwnFile (file)
        || PresetFiles::isPresetInside (file, PresetFiles::fileFromPath (presetFolderPath()));
}

void Tavrel_freeAudioProcessorEditor::saveToCurrentPreset()
{
    juce::String path, name;

    {
        const juce::ScopedLock lock (pluginProcessor->stateLock);
        path = pluginProcessor->currentPresetPath;
        name = pluginProcessor->presetName.toString();
    }

    const auto file = PresetFiles::fileFromPath (path);

    // A path that only came with a host state or a preset may point anywhere, and a file that is
    // not the preset shown (a host state's own name) is another preset: ask instead.
    if (file == juce::File() || ! mayOverwrite (file) || file.getFileNameWithoutExtension() != name)
        savePresetAs();
    else
        writePreset (file);
}

void Tavrel_freeAudioProcessorEditor::savePresetAs()
{
    juce::String start;

    {
        const juce::ScopedLock lock (pluginProcessor->stateLock);
        start = pluginProcessor->saveAsFolder;
    }

    // From the preset folder, once it has been looked at (and the default one made).
    if (start.isEmpty())
        lookAtPresetFolder ([this] (const juce::File& folder, bool) { chooseFileToSave (folder); });
    else
        chooseFileToSave (PresetFiles::fileFromPath (start));
}

void Tavrel_freeAudioProcessorEditor::chooseFileToSave (const juce::File& start)
{
    services->chooseFileToSave ("save preset as...", start, PresetFiles::pattern,
                                [editor = SafeEditor (this)] (const juce::File& chosen) {
                                    if (editor != nullptr && chosen != juce::File())
                                        editor->saveChosenFile (chosen);
                                });
}

void Tavrel_freeAudioProcessorEditor::saveChosenFile (const juce::File& chosen)
{
    const auto target = PresetFiles::withPresetExtension (chosen);

    // The chooser only asked about the name as typed.
    if (target != chosen && target.exists())
    {
        services->askOkCancel (target.getFileName() + " already exists.\nDo you want to replace it?", "Replace", "Cancel", this,
                               [editor = SafeEditor (this), target] (bool replace) {
                                   if (editor != nullptr && replace)
                                       editor->saveAs (target);
                               });
        return;
    }

    saveAs (target);
}

void Tavrel_freeAudioProcessorEditor::saveAs (const juce::File& target)
{
    {
        const juce::ScopedLock lock (pluginProcessor->stateLock);
        pluginProcessor->saveAsFolder = target.getParentDirectory().getFullPathName();
    }

    writePreset (target);
}

void Tavrel_freeAudioProcessorEditor::writePreset (const juce::File& target)
{
    auto& plugin = *pluginProcessor;
    juce::String previousName, previousPath;
    std::unique_ptr<juce::XmlElement> preset;

    {
        // The file carries its own name and path.
        const juce::ScopedLock lock (plugin.stateLock);
        previousName = plugin.presetName.toString();
        previousPath = plugin.currentPresetPath;
        plugin.setPresetName (target.getFileNameWithoutExtension());
        plugin.currentPresetPath = target.getFullPathName();
        preset = std::make_unique<juce::XmlElement> (plugin.createStateXml());
    }

    juce::String failure;

    if (PresetFiles::write (*preset, target, failure))
    {
        PresetFiles::rememberOwnFile (target);
        return;
    }

    {
        const juce::ScopedLock lock (plugin.stateLock);
        plugin.setPresetName (previousName);
        plugin.currentPresetPath = previousPath;
    }

    services->showMessage (presetFailureMessage ("saved to", target, failure), this);
}

//==============================================================================
void Tavrel_freeAudioProcessorEditor::initializeAllParameters()
{
    auto& plugin = *pluginProcessor;
    const VekParamBase::OwnUndoStep step (plugin);

    // The output lock is not consulted: the output parameters return to their defaults too.
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        if (auto* parameter = plugin.valueTreeState->getParameter (plugin.parameterIds[row]))
            plugin.setParameterValue (row, parameter->getDefaultValue());

    plugin.setPresetName ("init*");
    plugin.resetSnapshots();
    plugin.setSnapshotIndex (0);
    plugin.currentPresetPath = {};
    plugin.failedPresetPath = {};
}

bool Tavrel_freeAudioProcessorEditor::isDefaultPresetFolder (const juce::String& folder)
{
    return folder == PluginSettingState::getDefaultPresetFolder().getFullPathName();
}

void Tavrel_freeAudioProcessorEditor::choosePresetFolder()
{
    const auto current = PresetFiles::fileFromPath (presetFolderPath());

    services->chooseFolder ("Select Preset Folder of Tavrel_free", current.getParentDirectory(),
                            [editor = SafeEditor (this)] (const juce::File& folder) {
                                if (editor == nullptr || folder == juce::File())
                                    return;

                                editor->pluginProcessor->choosePresetLocation (folder.getFullPathName());
                            });
}

void Tavrel_freeAudioProcessorEditor::openPresetFolder()
{
    if (presetFolderPath().isNotEmpty())
        lookAtPresetFolder ([this] (const juce::File& folder, bool found) { showPresetFolder (folder, found); });
}

void Tavrel_freeAudioProcessorEditor::lookAtPresetFolder (std::function<void (const juce::File&, bool)> then)
{
    const auto path = presetFolderPath();
    const auto folder = PresetFiles::fileFromPath (path);
    const auto create = isDefaultPresetFolder (path);
    ++presetFolderLooksAwaited;

    // The folder may be on a share that stopped answering: it is looked at, and the default one
    // made when first needed, off the message thread. `then` goes with the answer to the message
    // thread, where it runs or, once the editor is gone, is dropped.
    const auto started = folderLookup.start ("Tavrel presets", [folder, create, editor = SafeEditor (this), then = std::move (then)]() mutable {
        // The default folder is found only where the way from the home to it is open (see the
        // preset list reader).
        const auto found = create ? PluginSettingState::makeDefaultPresetFolder() : folder.isDirectory();

        juce::MessageManager::callAsync ([editor, folder, found, then = std::move (then)] {
            if (editor == nullptr)
                return;

            --editor->presetFolderLooksAwaited;
            then (folder, found);
        });
    });

    // Without a thread the folder stays unseen: the user is told so, and may ask again.
    if (! started)
    {
        --presetFolderLooksAwaited;
        services->showMessage ("The preset folder could not be looked at\n" + folder.getFullPathName()
                                   + "\nNo thread could be started to look at it.",
                               this);
    }
}

void Tavrel_freeAudioProcessorEditor::showPresetFolder (const juce::File& folder, bool found)
{
    if (found)
        services->openFolder (folder);
    else
        services->showMessage ("Preset folder not found", this);
}
