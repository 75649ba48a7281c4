#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

// How the editor answers the user while a host automates every parameter from its own thread.
// The plug-in's editor is in a window of the X server in DISPLAY; a host thread writes all the
// parameters once per block, as JUCE's VST3 wrapper hands them on (the value, then the
// listeners); another thread moves the X pointer over the editor 50 times a second. This thread
// runs JUCE's message loop as a VST3 host on Linux does: it waits on the descriptors JUCE
// registers and calls JUCE back for each one that is ready. Measured per scenario: each pointer
// move from the X server's warp to the editor's mouseMove, the longest single call back, and this
// thread's processor time.
namespace
{
    double nowMs()    { return juce::Time::getMillisecondCounterHiRes(); }

    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    struct Scenario
    {
        const char* name;
        int blockMicroseconds; // 0: no host thread
        bool ramps;            // smooth ramps instead of values that jump
    };

    const Scenario scenarios[] = {
        { "none", 0, false },
        { "5.33 ms, jumping", 5333, false },
        { "1.33 ms, jumping", 1333, false },
        { "0.67 ms, jumping", 667, false },
        { "0.17 ms, smooth ramps", 167, true },
    };

    //==============================================================================
    // Writes every parameter once per block until its time is up.
    class HostThread
    {
    public:
        HostThread (juce::AudioProcessor& processor, const Scenario& scenario, double seconds)
            : thread ([this, &processor, scenario, seconds] { run (processor, scenario, seconds); })
        {
        }

        ~HostThread()    { thread.join(); }

        std::atomic<int> blocks { 0 };
        std::atomic<bool> finished { false };

    private:
        void run (juce::AudioProcessor& processor, const Scenario& scenario, double seconds)
        {
            const auto parameters = processor.getParameters();
            const auto period = std::chrono::microseconds (scenario.blockMicroseconds);
            const auto start = std::chrono::steady_clock::now();
            const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds));
            juce::Random random (5);
            auto next = start;

            for (int block = 0; std::chrono::steady_clock::now() < end; ++block)
            {
                const auto time = block * scenario.blockMicroseconds * 1.0e-6;

                for (int i = 0; i < parameters.size(); ++i)
                {
                    // A ramp is a slow sine, each parameter a step of phase behind the one before.
                    const auto value = scenario.ramps ? 0.5f + 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * (time / 4.0 + (double) i / parameters.size()))
                                                      : random.nextFloat();
                    parameters[i]->setValue (value);
                    parameters[i]->sendValueChangedMessageToListeners (value);
                }

                ++blocks;
                next += period;
                std::this_thread::sleep_until (next);
            }

            finished = true;
        }

        std::thread thread;
    };

    //==============================================================================
    // Moves the pointer to a new place over the editor every 20 ms, each place standing for the
    // move's number, and notes when each was sent, until its time is up.
    class PointerMover
    {
    public:
        PointerMover (juce::Rectangle<int> placesArea, double seconds)
            : area (placesArea), thread ([this, seconds] { run (seconds); })
        {
        }

        ~PointerMover()    { thread.join(); }

        // The number of the move to this place, or -1.
        int moveAt (juce::Point<int> place) const
        {
            if (! area.contains (place))
                return -1;

            return (place.x - area.getX()) + area.getWidth() * (place.y - area.getY());
        }

        // Once finished: when each move was sent.
        std::vector<double> sentAt;
        std::atomic<bool> finished { false };

    private:
        juce::Point<int> placeOf (int move) const
        {
            return { area.getX() + move % area.getWidth(), area.getY() + (move / area.getWidth()) % area.getHeight() };
        }

        void run (double seconds)
        {
            auto* display = XOpenDisplay (nullptr);
            const auto root = DefaultRootWindow (display);
            const auto end = nowMs() + seconds * 1000.0;

            for (int move = 0; nowMs() < end; ++move)
            {
                const auto place = placeOf (move);
                sentAt.push_back (nowMs());
                XWarpPointer (display, None, root, 0, 0, 0, 0, place.x, place.y);
                XFlush (display);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }

            XCloseDisplay (display);
            finished = true;
        }

        juce::Rectangle<int> area;
        std::thread thread;
    };

    // When each move first reached the editor, as a mouseMove of any of its components.
    class Arrivals : public juce::MouseListener
    {
    public:
        explicit Arrivals (const PointerMover& m) : mover (m) {}

        void mouseMove (const juce::MouseEvent& e) override
        {
            const auto move = mover.moveAt (e.getScreenPosition());

            if (move < 0)
                return;

            if ((size_t) move >= arrivedAt.size())
                arrivedAt.resize ((size_t) move + 1, -1.0);

            if (arrivedAt[(size_t) move] < 0.0)
            {
                arrivedAt[(size_t) move] = nowMs();
                ++count;
            }
        }

        std::vector<double> arrivedAt;
        size_t count = 0;

    private:
        const PointerMover& mover;
    };

    //==============================================================================
    // The message loop as a VST3 host runs it: waits on JUCE's descriptors and calls JUCE back for
    // each one that is ready, timing each call.
    class HostMessageLoop
    {
    public:
        void runUntil (const std::function<bool()>& done)
        {
            while (! done())
            {
                auto descriptors = pollDescriptors();
                poll (descriptors.data(), (nfds_t) descriptors.size(), 5);

                for (const auto& d : descriptors)
                    if (d.revents != 0)
                        callBack (d.fd);
            }
        }

        double longestCallMs = 0.0;

    private:
        static std::vector<pollfd> pollDescriptors()
        {
            std::vector<pollfd> descriptors;

            for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                descriptors.push_back ({ fd, POLLIN, 0 });

            return descriptors;
        }

        void callBack (int fd)
        {
            const auto start = nowMs();
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
            longestCallMs = std::max (longestCallMs, nowMs() - start);
        }
    };

    //==============================================================================
    struct Figures
    {
        double hostBlocksPerSecond = 0.0, cpuPercent = 0.0, maxMs = 0.0, medianMs = 0.0, longestCallMs = 0.0;
        size_t sent = 0, arrived = 0;
    };

    // The latencies of the moves that arrived, and their maximum and median.
    void addLatencies (Figures& figures, const std::vector<double>& sentAt, const std::vector<double>& arrivedAt)
    {
        std::vector<double> latencies;

        for (size_t move = 0; move < sentAt.size() && move < arrivedAt.size(); ++move)
            if (arrivedAt[move] >= 0.0)
                latencies.push_back (arrivedAt[move] - sentAt[move]);

        figures.sent = sentAt.size();
        figures.arrived = latencies.size();

        if (latencies.empty())
            return;

        std::sort (latencies.begin(), latencies.end());
        figures.maxMs = latencies.back();
        figures.medianMs = latencies[latencies.size() / 2];
    }

    // Puts the pointer on the editor, outside the moves' places, and lets everything settle.
    void settle (HostMessageLoop& loop, juce::Component& editor)
    {
        auto* display = XOpenDisplay (nullptr);
        const auto corner = editor.getScreenBounds().getTopLeft() + juce::Point<int> (5, 5);
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, corner.x, corner.y);
        XCloseDisplay (display);

        const auto end = nowMs() + 500.0;
        loop.runUntil ([end] { return nowMs() > end; });
    }

    // The moves made while the host writes, then at most 30 s more for the last ones to arrive.
    Figures measure (Tavrel_freeAudioProcessor& processor, juce::Component& editor, const Scenario& scenario, double seconds)
    {
        HostMessageLoop loop;
        settle (loop, editor);
        loop.longestCallMs = 0.0;

        const auto editorArea = editor.getScreenBounds();
        PointerMover mover (editorArea.reduced (editorArea.getWidth() / 20, editorArea.getHeight() / 10), seconds);
        Arrivals arrivals (mover);
        editor.addMouseListener (&arrivals, true);

        const auto start = nowMs();
        const auto cpuStart = threadCpuMs();
        std::unique_ptr<HostThread> host;

        if (scenario.blockMicroseconds > 0)
            host = std::make_unique<HostThread> (processor, scenario, seconds);

        loop.runUntil ([&] { return mover.finished.load() && (host == nullptr || host->finished.load()); });

        Figures figures;
        const auto wall = nowMs() - start;
        figures.cpuPercent = 100.0 * (threadCpuMs() - cpuStart) / wall;
        figures.hostBlocksPerSecond = host != nullptr ? host->blocks.load() / (wall / 1000.0) : 0.0;
        host.reset();

        const auto sent = mover.sentAt.size();
        const auto graceEnd = nowMs() + 30000.0;
        loop.runUntil ([&] { return arrivals.count >= sent || nowMs() > graceEnd; });
        editor.removeMouseListener (&arrivals);

        figures.longestCallMs = loop.longestCallMs;
        addLatencies (figures, mover.sentAt, arrivals.arrivedAt);
        return figures;
    }

    void printRow (const Scenario& scenario, const Figures& f)
    {
        std::printf ("| %s | %.0f | %.0f %% | %.1f ms (%.1f ms) | %zu of %zu | %.1f ms |\n", scenario.name,
                     f.hostBlocksPerSecond, f.cpuPercent, f.maxMs, f.medianMs, f.arrived, f.sent, f.longestCallMs);
        std::fflush (stdout);
    }

    double argumentAfter (int argc, char** argv, const char* name, double otherwise)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp (argv[i], name) == 0)
                return std::atof (argv[i + 1]);

        return otherwise;
    }

    const char* textAfter (int argc, char** argv, const char* name)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp (argv[i], name) == 0)
                return argv[i + 1];

        return "";
    }

    // A processor with its settings in a throw-away home folder, prepared as a host prepares it
    // before it opens the editor, and its editor in a window.
    class EditorWindow
    {
    public:
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 256;

        EditorWindow()
            : previousHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
              home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavrel-probe-home", {}, false))
        {
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            processor = std::make_unique<Tavrel_freeAudioProcessor>();
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            editor.reset (processor->createEditor());
            editor->setTopLeftPosition (100, 100);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        ~EditorWindow()
        {
            editor.reset();
            processor->releaseResources();
            processor.reset();
            setenv ("HOME", previousHome.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        juce::String previousHome;
        juce::File home;
        std::unique_ptr<Tavrel_freeAudioProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}

// Options: --seconds N (each scenario's time, 10 by default), --scenario TEXT (only those whose
// name holds it).
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto seconds = argumentAfter (argc, argv, "--seconds", 10.0);
    const juce::String only (textAfter (argc, argv, "--scenario"));

    EditorWindow window;
    std::printf ("| host block, values | host blocks per s | message thread CPU | pointer move to mouseMove, max (median) | moves arrived | longest call |\n");
    std::printf ("|---|---|---|---|---|---|\n");

    for (const auto& scenario : scenarios)
        if (juce::String (scenario.name).contains (only))
            printRow (scenario, measure (*window.processor, *window.editor, scenario, seconds));

    return 0;
}
