#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** What the editor asks of the desktop: file and folder choosers, the file browser, the web
    browser and message boxes.

    Every call returns at once; choosers and questions answer later through their callback on the
    message thread (a cancelled chooser answers with an empty juce::File). The editor owns its
    services, so destroying the editor closes any chooser still open; callers guard their
    callbacks against the editor being gone by then.
*/
class EditorServices
{
public:
    using FileCallback = std::function<void (const juce::File&)>;
    using AnswerCallback = std::function<void (bool)>;

    virtual ~EditorServices() = default;

    virtual void chooseFolder (const juce::String& title, const juce::File& start, FileCallback callback) = 0;

    // Save mode: the chooser itself asks before it overwrites the file the user picked.
    virtual void chooseFileToSave (const juce::String& title, const juce::File& start,
                                   const juce::String& pattern, FileCallback callback) = 0;

    virtual void openFolder (const juce::File& folder) = 0;
    virtual void openWebPage (const juce::URL& url) = 0;

    // A message box with one "OK" button, placed over the given component.
    virtual void showMessage (const juce::String& message, juce::Component* associatedComponent) = 0;

    // A question with a confirming and a cancelling button; answers true for the first.
    virtual void askOkCancel (const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                              juce::Component* associatedComponent, AnswerCallback callback) = 0;
};

/** The services of a real desktop: JUCE's file chooser, xdg-open for folders (started with an
    argument list, never through a shell), the default web browser and the program's alert
    windows. Message boxes still open when the services are destroyed are closed with them.
*/
class DesktopEditorServices : public EditorServices
{
public:
    DesktopEditorServices() = default;
    ~DesktopEditorServices() override;

    void chooseFolder (const juce::String& title, const juce::File& start, FileCallback callback) override;
    void chooseFileToSave (const juce::String& title, const juce::File& start,
                           const juce::String& pattern, FileCallback callback) override;
    void openFolder (const juce::File& folder) override;
    void openWebPage (const juce::URL& url) override;
    void showMessage (const juce::String& message, juce::Component* associatedComponent) override;
    void askOkCancel (const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                      juce::Component* associatedComponent, AnswerCallback callback) override;

private:
    void launchChooser (std::unique_ptr<juce::FileChooser> newChooser, int flags, FileCallback callback);
    void showAlert (const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                    juce::Component* associatedComponent, AnswerCallback callback);
    void reapFinishedProcesses();

    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> alerts;
    std::vector<std::unique_ptr<juce::ChildProcess>> openers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopEditorServices)
};
