#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace juce
{
    // JUCE's own message pump; public builds without modal loops declare it only internally.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The editor: building and showing it, repainting all of it offscreen, and what it costs while it
// sits open and idle. Everything runs on this thread, the program's message thread, without a
// window system: a window's painting is what these measure, not the screen's.
namespace
{
    // Delivers what is queued until nothing is.
    void deliverPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    // Runs the message loop as an application's does, sleeping until the next message, for at
    // least the given time; returns the time it ran, in seconds.
    double runMessageLoopFor (int milliseconds)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto end = start + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);

        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    constexpr int designWidth = 1030, designHeight = 490;

    // A processor as a host holds one, with its settings in a throw-away home folder (the
    // user's own stay untouched) and the stored window size set to the given one.
    class EditorRig
    {
    public:
        EditorRig (int width, int height)
            : previousHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
              home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("tavrel-bench-home", {}, false))
        {
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            processor = std::make_unique<Tavrel_freeAudioProcessor>();
            processor->windowWidth = width;
            processor->windowHeight = height;
        }

        ~EditorRig()
        {
            processor.reset();
            setenv ("HOME", previousHome.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        std::unique_ptr<juce::AudioProcessorEditor> openEditor()
        {
            return std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
        }

        juce::String previousHome;
        juce::File home;
        std::unique_ptr<Tavrel_freeAudioProcessor> processor;
    };

    // The whole editor into a window-sized image, through its cached image as a window draws it.
    void paintInto (juce::Image& image, juce::Component& editor, const juce::RectangleList<int>& area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, true);
    }

    //==============================================================================
    void buildAndShow (benchmark::State& state)
    {
        EditorRig rig (designWidth, designHeight);
        juce::Image window (juce::Image::ARGB, designWidth, designHeight, true);

        for (auto _ : state)
        {
            auto editor = rig.openEditor();
            editor->setVisible (true);
            paintInto (window, *editor, juce::Rectangle<int> (designWidth, designHeight));

            state.PauseTiming();
            editor.reset();
            deliverPendingMessages();
            state.ResumeTiming();
        }
    }

    void fullRepaint (benchmark::State& state, int width, int height)
    {
        EditorRig rig (width, height);
        auto editor = rig.openEditor();
        editor->setVisible (true);
        juce::Image window (juce::Image::ARGB, width, height, true);
        paintInto (window, *editor, editor->getLocalBounds());

        for (auto _ : state)
        {
            editor->repaint(); // drops the whole cached image
            paintInto (window, *editor, editor->getLocalBounds());
        }

        state.counters["pixels"] = (double) (width * height);
    }

    void fullRepaintDesignSize (benchmark::State& state)   { fullRepaint (state, designWidth, designHeight); }
    void fullRepaintTwiceSize (benchmark::State& state)    { fullRepaint (state, 2 * designWidth, 2 * designHeight); }

    // One step of the meter while the editor is open at the design size: the engine moves the
    // left level (and the right), the meter refreshes and the window repaints what it asked for.
    void meterStep (benchmark::State& state)
    {
        EditorRig rig (designWidth, designHeight);
        auto editor = rig.openEditor();
        auto& engine = *rig.processor->engine;
        auto& meter = dynamic_cast<Tavrel_freeAudioProcessorEditor&> (*editor).guiMain->outputPanel->levelMeter;
        editor->setVisible (true);
        juce::Image window (juce::Image::ARGB, designWidth, designHeight, true);
        paintInto (window, *editor, editor->getLocalBounds());
        const auto meterArea = editor->getLocalArea (&meter, meter.getLocalBounds());
        double level = 0.1;

        for (auto _ : state)
        {
            level = level > 0.9 ? 0.1 : level + 0.01;
            engine.meterRight = level;
            engine.meterLeft = level;
            deliverPendingMessages();
            paintInto (window, *editor, meterArea);
        }
    }

    //==============================================================================
    // Where the editor's window would be: collects what the editor asks to have repainted and
    // paints it at the next turn of the message loop, as a window's peer does. Nothing runs
    // while nothing is asked for, so all that the loop does here is the editor's.
    class WindowStandIn : public juce::Component,
                          private juce::AsyncUpdater
    {
    public:
        explicit WindowStandIn (juce::Component& e) : editor (e)
        {
            setSize (e.getWidth(), e.getHeight());
            addAndMakeVisible (editor);
            setCachedComponentImage (new DirtyAreas (*this));
            setVisible (true);
            image = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        }

        ~WindowStandIn() override
        {
            cancelPendingUpdate();
            removeChildComponent (&editor);
        }

        void resetCounts()
        {
            repaints = 0;
            repaintedPixels = 0;
            largestArea = {};
        }

        int repaints = 0;
        juce::int64 repaintedPixels = 0;
        juce::Rectangle<int> largestArea;

    private:
        struct DirtyAreas : public juce::CachedComponentImage
        {
            explicit DirtyAreas (WindowStandIn& w) : window (w) {}

            void paint (juce::Graphics&) override {}
            bool invalidateAll() override                               { return invalidate (window.getLocalBounds()); }
            bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); window.triggerAsyncUpdate(); return true; }
            void releaseResources() override {}

            WindowStandIn& window;
            juce::RectangleList<int> areas;
        };

        void handleAsyncUpdate() override
        {
            auto& dirty = dynamic_cast<DirtyAreas&> (*getCachedComponentImage()).areas;

            if (dirty.isEmpty())
                return;

            paintInto (image, editor, dirty);
            ++repaints;

            for (const auto& area : dirty)
            {
                repaintedPixels += area.getWidth() * area.getHeight();

                if (area.getWidth() * area.getHeight() > largestArea.getWidth() * largestArea.getHeight())
                    largestArea = area;
            }

            dirty.clear();
        }

        juce::Component& editor;
        juce::Image image;
    };

    // Plays noise through the processor in real time on its own thread, so the engine's meter
    // values move as they do in a host.
    class AudioThread
    {
    public:
        explicit AudioThread (Tavrel_freeAudioProcessor& processor)
            : thread ([this, &processor] {
                  constexpr int blockSize = 512;
                  constexpr double sampleRate = 48000.0;
                  const auto blockTime = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
                  juce::AudioBuffer<float> block (2, blockSize);
                  juce::MidiBuffer midi;
                  juce::Random random (3);
                  auto next = std::chrono::steady_clock::now();

                  while (! stop.load())
                  {
                      for (int channel = 0; channel < 2; ++channel)
                          for (int i = 0; i < blockSize; ++i)
                              block.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));

                      processor.processBlock (block, midi);
                      next += blockTime;
                      std::this_thread::sleep_until (next);
                  }
              })
        {
        }

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // The load of this (the message) thread, in per cent of one core, while the message loop
    // runs for the given time.
    double messageThreadLoadOver (int milliseconds)
    {
        const auto start = threadCpuSeconds();
        const auto seconds = runMessageLoopFor (milliseconds);
        return 100.0 * (threadCpuSeconds() - start) / seconds;
    }

    // The message thread's load, in per cent of one core, while sound plays through the
    // processor: with no editor open, then with the editor open at the design size and nothing
    // touched. The difference is what the open editor costs: its timers, the meter's refreshes
    // and the repaints they ask for.
    void idleEditor (benchmark::State& state)
    {
        constexpr int measureMs = 4000;
        EditorRig rig (designWidth, designHeight);
        auto& processor = *rig.processor;
        processor.prepareToPlay (48000.0, 512);
        AudioThread audio (processor);

        for (auto _ : state)
        {
            runMessageLoopFor (300);
            const auto withoutEditor = messageThreadLoadOver (measureMs);

            auto editor = rig.openEditor();
            WindowStandIn window (*editor);
            runMessageLoopFor (300);
            window.resetCounts();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto withEditor = messageThreadLoadOver (measureMs);
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

            state.counters["no_editor_pct"] = withoutEditor;
            state.counters["editor_open_pct"] = withEditor;
            state.counters["editor_cost_pct"] = withEditor - withoutEditor;
            state.counters["repaints_per_s"] = window.repaints / seconds;
            state.counters["px_per_repaint"] = window.repaints > 0 ? (double) window.repaintedPixels / window.repaints : 0.0;
            state.counters["largest_area_px"] = (double) (window.largestArea.getWidth() * window.largestArea.getHeight());
        }

        processor.releaseResources();
    }
}

BENCHMARK (buildAndShow)->Name ("e_editor_build_and_show_1030x490")->Unit (benchmark::kMillisecond);
BENCHMARK (fullRepaintDesignSize)->Name ("f_editor_full_repaint_1030x490")->Unit (benchmark::kMillisecond);
BENCHMARK (fullRepaintTwiceSize)->Name ("g_editor_full_repaint_2060x980")->Unit (benchmark::kMillisecond);
BENCHMARK (meterStep)->Name ("h_editor_meter_step")->Unit (benchmark::kMicrosecond);
BENCHMARK (idleEditor)->Name ("i_editor_open_and_idle")->Iterations (1)->Unit (benchmark::kMillisecond);
