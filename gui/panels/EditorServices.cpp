/*
 * Carries out the desktop services with JUCE. Each chooser runs asynchronously and is held until
 * it is replaced. Folders open in an xdg-open child process, which stays in a list until it has
 * exited. Alerts come from a look-and-feel and run modally, deleting themselves when answered.
 * SafePointers track the alerts, so the destructor deletes only those still open.
 */
#include "gui/panels/EditorServices.h"

DesktopEditorServices::~DesktopEditorServices()
{
    // An alert window keeps a plain pointer to the component it was placed over.
    for (auto& alert : alerts)
        if (alert != nullptr)
            delete alert.getComponent();

    chooser.reset();
    reapFinishedProcesses();
}

void DesktopEditorServices::launchChooser (std::unique_ptr<juce::FileChooser> newChooser, int flags, FileCallback callback)
{
    // Replacing the held chooser destroys any earlier one. launchAsync needs its chooser alive
    // until it answers, which is why the chooser is kept as a member.
    chooser = std::move (newChooser);
    chooser->launchAsync (flags, [callback = std::move (callback)] (const juce::FileChooser& finished) {
        callback (finished.getResult());
    });
}

void DesktopEditorServices::chooseFolder (const juce::String& title, const juce::File& start, FileCallback callback)
{
    // An empty pattern applies no file filter.
    launchChooser (std::make_unique<juce::FileChooser> (title, start, juce::String()),
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                   std::move (callback));
}

void DesktopEditorServices::chooseFileToSave (const juce::String& title, const juce::File& start,
                                              const juce::String& pattern, FileCallback callback)
{
    launchChooser (std::make_unique<juce::FileChooser> (title, start, pattern),
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   std::move (callback));
}

void DesktopEditorServices::reapFinishedProcesses()
{
    // isRunning collects the exit status of a finished child, so none stays a zombie.
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& p) { return ! p->isRunning(); }),
                   openers.end());
}

void DesktopEditorServices::openFolder (const juce::File& folder)
{
    // Reaping first keeps the list from growing with every folder opened.
    reapFinishedProcesses();

    auto opener = std::make_unique<juce::ChildProcess>();

    // Stream flags of 0 read none of the child's output. A process that fails to start is dropped
    // at once.
    if (opener->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        openers.push_back (std::move (opener));
}

void DesktopEditorServices::openWebPage (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}

void DesktopEditorServices::showAlert (const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                                       juce::Component* associatedComponent, AnswerCallback callback)
{
    auto& look = associatedComponent != nullptr ? associatedComponent->getLookAndFeel()
                                                : juce::LookAndFeel::getDefaultLookAndFeel();
    // An empty cancel text gives a window with the OK button alone.
    const auto numButtons = cancelText.isEmpty() ? 1 : 2;
    auto* alert = look.createAlertWindow ({}, message, okText, cancelText, {}, juce::MessageBoxIconType::NoIcon,
                                         numButtons, associatedComponent);

    // Null entries, which are alerts already dismissed and deleted, are pruned first so the list
    // only holds entries for open alerts.
    alerts.erase (std::remove (alerts.begin(), alerts.end(), nullptr), alerts.end());
    alerts.emplace_back (alert);

    // With two buttons the first returns 1; a single button returns 0.
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([callback = std::move (callback)] (int result) {
                                // showMessage passes no callback, so a null callback is checked
                                // for here.
                                if (callback != nullptr)
                                    callback (result == 1);
                            }),
                            true);
}

void DesktopEditorServices::showMessage (const juce::String& message, juce::Component* associatedComponent)
{
    showAlert (message, "OK", {}, associatedComponent, nullptr);
}

void DesktopEditorServices::askOkCancel (const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                                         juce::Component* associatedComponent, AnswerCallback callback)
{
    showAlert (message, okText, cancelText, associatedComponent, std::move (callback));
}
