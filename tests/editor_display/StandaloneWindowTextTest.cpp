#include "DisplayLock.h"

#include "common/DrawingTestSupport.h"
#include "common/MessageLoop.h"
#include "common/TemporaryFolder.h"

#include <juce_audio_utils/juce_audio_utils.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <vector>

// The Standalone program's window as the framework's wrapper builds it around the editor, here in
// the test's process: its own texts (title, "Options", the muted-input notice and its button, the
// options menu and the audio settings) must stand out from what lies behind them.
namespace
{
    using namespace DrawingTest;

    constexpr double minimumContrast = 4.5;

    // An audio interface with a few channels, rates and buffer sizes, so that the settings show
    // what they show with real hardware: channel lists, rates and sizes. It never calls back.
    class FakeInterface : public juce::AudioIODevice
    {
    public:
        FakeInterface() : juce::AudioIODevice ("Studio interface", "Test devices") {}

        juce::StringArray getOutputChannelNames() override    { return { "Out 1", "Out 2", "Out 3", "Out 4" }; }
        juce::StringArray getInputChannelNames() override     { return { "In 1", "In 2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override   { return { 256, 512 }; }
        int getDefaultBufferSize() override                   { return 512; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            inputs = ins;
            outputs = outs;
            sampleRate = rate;
            bufferSize = size;
            opened = true;
            return {};
        }

        void close() override    { opened = false; }
        bool isOpen() override   { return opened; }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            callback = newCallback;

            if (callback != nullptr)
                callback->audioDeviceAboutToStart (this);
        }

        void stop() override
        {
            if (auto* stopped = std::exchange (callback, nullptr))
                stopped->audioDeviceStopped();
        }

        bool isPlaying() override                                   { return callback != nullptr; }
        juce::String getLastError() override                        { return {}; }
        int getCurrentBufferSizeSamples() override                  { return bufferSize; }
        double getCurrentSampleRate() override                      { return sampleRate; }
        int getCurrentBitDepth() override                           { return 32; }
        juce::BigInteger getActiveOutputChannels() const override   { return outputs; }
        juce::BigInteger getActiveInputChannels() const override    { return inputs; }
        int getOutputLatencyInSamples() override                    { return 0; }
        int getInputLatencyInSamples() override                     { return 0; }

    private:
        juce::BigInteger inputs, outputs;
        double sampleRate = 48000.0;
        int bufferSize = 512;
        bool opened = false;
        juce::AudioIODeviceCallback* callback = nullptr;
    };

    class FakeInterfaceType : public juce::AudioIODeviceType
    {
    public:
        FakeInterfaceType() : juce::AudioIODeviceType ("Test devices") {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override               { return { "Studio interface" }; }
        int getDefaultDeviceIndex (bool) const override                      { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override                    { return true; }

        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
        {
            return output.isNotEmpty() || input.isNotEmpty() ? new FakeInterface() : nullptr;
        }
    };

    // A text of the picture and the box that holds it, in the picture's coordinates.
    struct TextBox
    {
        juce::String text;
        juce::Rectangle<int> box;
    };

    juce::Rectangle<int> boundsIn (juce::Component& picture, juce::Component& c, juce::Rectangle<int> area)
    {
        return picture.getLocalArea (&c, area);
    }

    // The rows of a list, right of the tick box that the framework's lists draw at their left.
    void addListRows (juce::Component& picture, juce::ListBox& list, std::vector<TextBox>& boxes)
    {
        const auto rows = list.getModel() != nullptr ? list.getModel()->getNumRows() : 0;
        const auto shown = list.getLocalBounds().reduced (list.getOutlineThickness());

        for (int row = 0; row < rows; ++row)
        {
            const auto box = list.getRowPosition (row, true).withTrimmedLeft (list.getRowHeight() + 5).getIntersection (shown);

            if (! box.isEmpty())
                boxes.push_back ({ "row " + juce::String (row) + " of a list", boundsIn (picture, list, box) });
        }
    }

    // Every text that the framework's own controls draw under the root, except inside the
    // plug-in's editor: labels (a combo box's text among them), buttons and list rows, each with
    // the part of its bounds where only its text and its background are drawn.
    void collectTexts (juce::Component& picture, juce::Component& root, std::vector<TextBox>& boxes)
    {
        for (auto* child : root.getChildren())
        {
            if (! child->isVisible() || dynamic_cast<juce::AudioProcessorEditor*> (child) != nullptr)
                continue;

            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
                boxes.push_back ({ label->getText(),
                                   boundsIn (picture, *label, label->getBorderSize().subtractedFrom (label->getLocalBounds())) });

            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                boxes.push_back ({ toggle->getButtonText(),
                                   boundsIn (picture, *toggle, toggle->getLocalBounds().withTrimmedLeft (toggle->getHeight() + 2)
                                                                                       .reduced (0, 2)) });

            // Inside the rounded corners and the outline.
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                boxes.push_back ({ button->getButtonText(), boundsIn (picture, *button, button->getLocalBounds().reduced (6, 2)) });

            if (auto* list = dynamic_cast<juce::ListBox*> (child))
                addListRows (picture, *list, boxes);

            collectTexts (picture, *child, boxes);
        }
    }

    // The window as the screen shows it: an opaque picture of everything drawn in it.
    juce::Image picture (juce::Component& window)
    {
        juce::Image image (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
        return image;
    }

    ::testing::AssertionResult allReadable (juce::Component& window, const std::vector<TextBox>& boxes)
    {
        const auto image = picture (window);
        juce::String unreadable;

        for (const auto& t : boxes)
        {
            const auto measured = measureTextContrast (image, t.box);

            if (measured.ratio < minimumContrast)
                unreadable << "\n\"" << t.text << "\": contrast " << juce::String (measured.ratio, 2) << ":1, text "
                           << measured.text.toDisplayString (false) << " on " << measured.background.toDisplayString (false);
        }

        if (unreadable.isEmpty())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "below " << minimumContrast << ":1" << unreadable;
    }

    // Whether a text of each of the names was found to measure.
    ::testing::AssertionResult allFound (const std::vector<TextBox>& boxes, const juce::StringArray& names)
    {
        juce::StringArray found;

        for (const auto& t : boxes)
            found.add (t.text);

        for (const auto& name : names)
            if (! found.contains (name))
                return ::testing::AssertionFailure() << "\"" << name << "\" is not among " << found.joinIntoString (", ");

        return ::testing::AssertionSuccess();
    }

    juce::Component* frontModal()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    template <typename Type>
    Type* findChild (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child); found != nullptr && found->getButtonText() == text)
                return found;

            if (auto* found = findChild<Type> (*child, text))
                return found;
        }

        return nullptr;
    }

    class StandaloneWindow : public ::testing::Test
    {
    protected:
        StandaloneWindow()
        {
            holdTheDisplay();

            // As the framework's Standalone application makes it: its background taken before the
            // editor exists, no settings kept, so the audio input starts muted and the notice shows.
            window = std::make_unique<juce::StandaloneFilterWindow> (
                "Tavrel_free", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                nullptr, false);

            auto& devices = window->getDeviceManager();
            devices.addAudioDeviceType (std::make_unique<FakeInterfaceType>());
            devices.setCurrentAudioDeviceType ("Test devices", true);

            window->setTopLeftPosition (50, 50);
            window->setVisible (true);

            // Menus close when the program loses the keyboard focus: the pointer (the focus,
            // without a window manager) goes to the window.
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 300.0f, 300.0f });
            window->toFront (true);
            EXPECT_TRUE (MessageLoop::pumpUntil ([] { return juce::Process::isForegroundProcess(); })) << "the program has no focus";
            MessageLoop::drain();
        }

        ~StandaloneWindow() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            MessageLoop::drain();
            window = nullptr;
            MessageLoop::drain();
        }

        // Clicks the button and waits for the window it opens.
        static juce::Component* open (juce::Button* button)
        {
            if (button == nullptr)
                return nullptr;

            button->triggerClick();
            MessageLoop::pumpUntil ([] { return frontModal() != nullptr; });
            MessageLoop::drain();
            return frontModal();
        }

        ScopedTemporaryHome home;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
    };
}

TEST_F (StandaloneWindow, TitleNoticeButtonsAndOptionsMenuAreReadable)
{
    auto* options = findChild<juce::TextButton> (*window, "Options");
    ASSERT_NE (options, nullptr);

    std::vector<TextBox> boxes;
    collectTexts (*window, *window, boxes);

    // The title, between the options button and the window's own buttons.
    const auto titleBar = window->getTitleBarArea();
    const auto titleRight = window->getMinimiseButton() != nullptr ? window->getMinimiseButton()->getX() : titleBar.getRight();
    boxes.push_back ({ window->getName(), titleBar.withLeft (options->getRight() + 2).withRight (titleRight - 2).reduced (0, 2) });

    EXPECT_TRUE (allFound (boxes, { "Options", "Audio input is muted to avoid feedback loop", "Settings...", "Tavrel_free" }));
    EXPECT_TRUE (allReadable (*window, boxes));

    auto* menu = open (options);
    ASSERT_NE (menu, nullptr) << "no menu opened";

    // The items that hold a text (separators have no title).
    std::vector<TextBox> items;

    for (auto* item : menu->getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
            items.push_back ({ handler->getTitle(), item->getBoundsInParent().reduced (2) });

    EXPECT_TRUE (allFound (items, { "Audio/MIDI Settings...", "Save current state...", "Load a saved state...", "Reset to default state" }));
    EXPECT_TRUE (allReadable (*menu, items));
}

TEST_F (StandaloneWindow, AudioSettingsAreReadable)
{
    struct Case { const char* name; bool interfaceOpen; juce::StringArray texts; };
    const Case cases[] = {
        { "an interface open", true,
          { "Feedback Loop:", "Mute audio input", "Audio device type:", "Test devices", "Output:", "Studio interface", "Test",
            "Active output channels:", "row 0 of a list", "row 1 of a list", "Sample rate:", "Audio buffer size:",
            "Active MIDI inputs:" } },
        // Nothing to test: the test button is off.
        { "no interface open", false, { "Feedback Loop:", "Mute audio input", "Output:", "Test", "Active MIDI inputs:" } },
    };

    for (const auto& c : cases)
    {
        if (! c.interfaceOpen)
            window->getDeviceManager().closeAudioDevice();

        auto* dialog = open (findChild<juce::TextButton> (*window, "Settings..."));
        ASSERT_NE (dynamic_cast<juce::DialogWindow*> (dialog), nullptr) << "no settings window opened with " << c.name;

        auto* test = findChild<juce::TextButton> (*dialog, "Test");
        ASSERT_NE (test, nullptr) << c.name;
        EXPECT_EQ (test->isEnabled(), c.interfaceOpen) << c.name;

        std::vector<TextBox> boxes;
        collectTexts (*dialog, *dialog, boxes);

        EXPECT_TRUE (allFound (boxes, c.texts)) << c.name;
        EXPECT_TRUE (allReadable (*dialog, boxes)) << c.name;

        dialog->exitModalState (0);
        MessageLoop::drain();
    }
}
