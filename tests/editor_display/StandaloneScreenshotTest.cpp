/*
 * Launches the built Standalone program as a child process against a temporary home. It finds the
 * program's mapped top-level X window by its title through Xlib and copies the window's pixels
 * from the X server. It then checks sample points of the editor at its 1030 x 490 design size and
 * counts white title pixels. The window is polled every 250 ms for up to 60 s until the pixels
 * match or time runs out. If TAVREL_SCREENSHOT is set, the editor part is saved as a PNG. The X
 * helpers are compiled only when TAVREL_STANDALONE_PROGRAM is defined, and otherwise the test is
 * skipped.
 */
#include "DisplayLock.h"
#include "EditorTestSupport.h"

#include "common/DrawingTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace EditorTest;

namespace
{
   #ifdef TAVREL_STANDALONE_PROGRAM
    struct XDisplay
    {
        // Opens the display named by the environment, and holds nullptr when no X server answers.
        XDisplay() : display (XOpenDisplay (nullptr)) {}
        ~XDisplay()    { if (display != nullptr) XCloseDisplay (display); }

        Display* const display;
    };

    // The mapped top-level window of that title, if there is one.
    Window findWindow (Display* display, const char* title)
    {
        // Only direct children of the root window are searched, and the first match wins. The
        // function returns 0 when the query fails or no window matches.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            // The framework names its windows in UTF-8, which XFetchName does not return.
            XTextProperty name;
            XWindowAttributes attributes;

            if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                const auto text = juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems);

                // The window must also be viewable, so an unmapped window with the same title is
                // skipped.
                if (text == title && XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable)
                    found = children[i];

                // Each name is freed inside the loop, and the child list is freed once after it.
                XFree (name.value);
            }
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    // The window's pixels as the X server shows them.
    juce::Image grab (Display* display, Window window)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return {};

        // Copies the whole window from its origin in ZPixmap format. The result is nullptr if the
        // server refuses.
        auto* xImage = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                                  AllPlanes, ZPixmap);

        if (xImage == nullptr)
            return {};

        // No clearing is needed, because every pixel is set below.
        juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                // The shifts move each masked channel into the low byte. This matches a visual
                // whose masks sit at bits 16, 8 and 0.
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & xImage->red_mask) >> 16),
                                                      (juce::uint8) ((pixel & xImage->green_mask) >> 8),
                                                      (juce::uint8) (pixel & xImage->blue_mask)));
            }

        XDestroyImage (xImage);
        return image;
    }

    // The editor at the bottom of the window, centred between equal side borders.
    juce::Rectangle<int> editorArea (const juce::Image& window, int width, int height)
    {
        // A 1040 x 520 window gives border 5, so the editor is taken from x 5, y 520 - 5 - 490 =
        // 25.
        const auto border = (window.getWidth() - width) / 2;
        return { border, window.getHeight() - border - height, width, height };
    }

    // Points where the editor's own drawing has known colours at the design size.
    ::testing::AssertionResult looksLikeTheEditor (const juce::Image& editor)
    {
        // Coordinates are in the editor's design size. The first point that does not match is
        // returned, tagged with its label.
        struct Point { const char* what; int x, y; juce::uint32 colour; };

        const Point points[] = {
            { "header bar", 260, 6, 0xFF159D82 },
            { "header bar, right of the undo buttons", 920, 30, 0xFF159D82 },
            { "frame, left edge", 5, 200, 0xFF159D82 },
            { "window background between the delay section and the bottom row", 500, 334, 0xFF1D1D1D },
            { "delay section, left of its input panel", 16, 200, 0xFF323232 },
            { "output backdrop", 800, 400, 0xFF2F2F2F },
            { "lo-fi FX header band", 344, 338, 0xFF414141 },
            { "ducker header band", 600, 338, 0xFF414141 },
            { "output header band", 1010, 338, 0xFF414141 },
            { "empty left bar of the level meter", 900, 435, 0xFF0F0F0F },
        };

        for (const auto& p : points)
            if (auto result = DrawingTest::pixelIs (editor, p.x, p.y, juce::Colour (p.colour)); ! result)
                return result << " (" << p.what << ")";

        return ::testing::AssertionSuccess();
    }
   #endif

    class Standalone : public ::testing::Test
    {
    protected:
        Standalone()    { holdTheDisplay(); }

        ScopedTemporaryHome home;
    };
}

TEST_F (Standalone, OpensShowingTheEditorAtTheStoredSize)
{
   #ifndef TAVREL_STANDALONE_PROGRAM
    GTEST_SKIP() << "this build has no Standalone program";
   #else
    // The design size, and the Standalone wrapper's own settings: input not muted, so no notice
    // bar covers the editor's header.
    home.getSettingsFile().create();
    // The stored size matches the 1030 x 490 that the grab and the checks below expect.
    home.getSettingsFile().replaceWithText ("<TAVRELFREE presetLocation=\"/tmp\" window_width=\"1030\" window_height=\"490\"/>");
    home.getFolder().getChildFile (".config/Tavrel_free.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n</PROPERTIES>\n");

    XDisplay x;
    ASSERT_NE (x.display, nullptr) << "no X display";

    juce::ChildProcess program;
    // A stream-flag value of 0 means none of the child's output is read.
    ASSERT_TRUE (program.start (juce::StringArray { TAVREL_STANDALONE_PROGRAM }, 0));

    juce::Image editor;
    ::testing::AssertionResult seen = ::testing::AssertionFailure() << "no window titled Tavrel_free";
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    // Wait until the window is there and drawn.
    while (juce::Time::getMillisecondCounter() < deadline && ! seen)
    {
        juce::Thread::sleep (250);

        if (const auto window = findWindow (x.display, "Tavrel_free"))
        {
            const auto image = grab (x.display, window);

            // A smaller window is not laid out yet. Its size becomes the failure message and
            // polling continues.
            if (image.getWidth() >= 1030 && image.getHeight() >= 490)
            {
                editor = image.getClippedImage (editorArea (image, 1030, 490));
                seen = looksLikeTheEditor (editor);
            }
            else
            {
                seen = ::testing::AssertionFailure() << "window of " << image.getWidth() << " x " << image.getHeight();
            }
        }
    }

    // The program is killed before the checks, so a failing expectation cannot leave it running.
    program.kill();
    EXPECT_TRUE (seen);

    // The title in white on the header bar.
    if (editor.isValid())
    {
        int white = 0;

        // Scans 31 rows by 123 columns, 3813 pixels, and requires more than 50 of them to be
        // white.
        for (int y = 4; y < 35; ++y)
            for (int x = 16; x < 139; ++x)
                white += editor.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;

        EXPECT_GT (white, 50) << "the title is drawn";
    }

    // scripts/screenshot.sh asks for the picture.
    if (const auto* path = std::getenv ("TAVREL_SCREENSHOT"); path != nullptr && editor.isValid())
    {
        // A relative path is resolved against the working directory. The old file is deleted first
        // because FileOutputStream writes at the end of an existing file.
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << path;
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (editor, out));
    }
   #endif
}
