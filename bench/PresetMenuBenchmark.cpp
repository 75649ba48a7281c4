#include "common/MessageLoop.h"
#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>

// The preset menu and previous/next stepping on big preset folders, as a user meets them: a
// click on the preset name until the menu is on screen, and a click on ">" until the next preset
// is loaded. Needs an X server (the menu is shown): run under xvfb-run.
namespace
{
    constexpr int presetsPerSeed = 10000; // hard links per file, below the file system's limit

    // The preset folders, built once per run in the temporary folder and removed at the end.
    class PresetTrees
    {
    public:
        static PresetTrees& get()
        {
            static PresetTrees trees;
            return trees;
        }

        ~PresetTrees()    { base.deleteRecursively(); }

        juce::File tree (const juce::String& name, const std::function<void (PresetTrees&, const juce::File&)>& build)
        {
            auto folder = base.getChildFile (name);

            if (! folder.isDirectory())
            {
                folder.createDirectory();
                build (*this, folder);

                // A folder changed within the last two seconds is read anew at every step, as
                // its change time cannot yet tell a further change: this tree stands for a
                // library that sits on the disk.
                juce::Thread::sleep (2100);
            }

            return folder;
        }

        // Every preset is a hard link to a real preset file, so that loading one loads a preset
        // while the tree costs the disk no more than its folder entries.
        void addPreset (const juce::File& file)
        {
            if (linksToSeed == presetsPerSeed)
                newSeed();

            ++linksToSeed;

            if (link (seed.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
                std::abort();
        }

    private:
        PresetTrees()
            : base (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavrel-preset-bench", {}, false))
        {
            base.createDirectory();
            newSeed();
        }

        void newSeed()
        {
            Tavrel_freeAudioProcessor processor;
            seed = base.getChildFile ("seed" + juce::String (++seeds) + ".xml");
            processor.createStateXml().writeTo (seed);
            linksToSeed = 0;
        }

        juce::File base, seed;
        int seeds = 0, linksToSeed = 0;
    };

    juce::String numbered (const char* prefix, int i)
    {
        return prefix + juce::String (i).paddedLeft ('0', 6);
    }

    juce::File hundredThousandPresets()
    {
        return PresetTrees::get().tree ("presets", [] (PresetTrees& trees, const juce::File& folder) {
            for (int i = 0; i < 100000; ++i)
                trees.addPreset (folder.getChildFile (numbered ("p", i) + ".vekpreset"));
        });
    }

    juce::File tenThousandFolders()
    {
        return PresetTrees::get().tree ("folders", [] (PresetTrees& trees, const juce::File& folder) {
            for (int i = 0; i < 10000; ++i)
            {
                const auto sub = folder.getChildFile (numbered ("f", i));
                sub.createDirectory();
                trees.addPreset (sub.getChildFile ("p.vekpreset"));
            }
        });
    }

    juce::File thousandNestedFolders()
    {
        return PresetTrees::get().tree ("nested", [] (PresetTrees& trees, const juce::File& folder) {
            auto sub = folder;

            for (int i = 0; i < 1000; ++i)
            {
                sub = sub.getChildFile ("n");
                sub.createDirectory();
                trees.addPreset (sub.getChildFile (numbered ("p", i) + ".vekpreset"));
            }
        });
    }

    double peakMemoryMB()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;
    }

    bool aMenuIsOpen()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }

    // A processor and its editor in a window, the preset folder set to the tree, the settings in
    // a throw-away home folder.
    class PresetMenuRig
    {
    public:
        explicit PresetMenuRig (const juce::File& presetFolder)
            : previousHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
              home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavrel-bench-home", {}, false))
        {
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            processor = std::make_unique<Tavrel_freeAudioProcessor>();
            processor->presetLocation = presetFolder.getFullPathName();
            editor.reset (dynamic_cast<Tavrel_freeAudioProcessorEditor*> (processor->createEditor()));
            editor->addToDesktop (0);
            editor->setVisible (true);

            // Menus close when the program has no keyboard focus: the pointer (the focus, without
            // a window manager) goes to the editor.
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (editor->getScreenBounds().getCentre().toFloat());
            editor->toFront (true);
            MessageLoop::pumpFor (150);
        }

        ~PresetMenuRig()
        {
            editor.reset();
            MessageLoop::drain();
            processor.reset();
            setenv ("HOME", previousHome.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        // A click on the preset name, until its menu is open; false when none opened.
        bool openMenu()
        {
            editor->buttonClicked (&editor->guiMain->presetButton);
            return MessageLoop::pumpUntil (aMenuIsOpen, 600000);
        }

        // Until the menu's window is gone and the editor repainted, so that none of it falls
        // into the next measurement.
        void closeMenu()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            MessageLoop::pumpUntil ([] { return ! aMenuIsOpen(); });
            MessageLoop::drain();
        }

        // A click on ">", until the next preset is loaded.
        void stepForward()
        {
            editor->buttonClicked (&editor->guiMain->presetNextButton);
            MessageLoop::pumpUntil ([this] { return ! editor->presetLoadAllowed; }, 600000);
        }

        juce::String previousHome;
        juce::File home;
        std::unique_ptr<Tavrel_freeAudioProcessor> processor;
        std::unique_ptr<Tavrel_freeAudioProcessorEditor> editor;
    };

    using Tree = juce::File (*)();

    void openMenu (benchmark::State& state, Tree tree)
    {
        PresetMenuRig rig (tree());
        double closingMs = 0.0;

        for (auto _ : state)
        {
            if (! rig.openMenu())
            {
                state.SkipWithError ("no menu opened");
                break;
            }

            state.PauseTiming();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            rig.closeMenu();
            closingMs += juce::Time::getMillisecondCounterHiRes() - start;
            state.ResumeTiming();
        }

        // What JUCE takes to take the menu's window down again, for comparison.
        state.counters["close_ms"] = closingMs / (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
        state.counters["presets"] = rig.editor->presetPaths.size();
        state.counters["peak_MB"] = peakMemoryMB();
    }

    void stepForward (benchmark::State& state, Tree tree)
    {
        PresetMenuRig rig (tree());
        rig.openMenu();
        rig.closeMenu();
        rig.processor->currentPresetPath = rig.editor->presetPaths[0];

        for (auto _ : state)
        {
            state.PauseTiming();
            rig.editor->presetLoadAllowed = true;
            state.ResumeTiming();

            rig.stepForward();
        }

        state.counters["presets"] = rig.editor->presetPaths.size();
        state.counters["peak_MB"] = peakMemoryMB();
    }
}

BENCHMARK_CAPTURE (openMenu, presets_100000, hundredThousandPresets)->Name ("j_preset_menu_open/presets_100000")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (stepForward, presets_100000, hundredThousandPresets)->Name ("k_preset_step/presets_100000")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (openMenu, folders_10000, tenThousandFolders)->Name ("j_preset_menu_open/folders_10000")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (stepForward, folders_10000, tenThousandFolders)->Name ("k_preset_step/folders_10000")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (openMenu, nested_1000, thousandNestedFolders)->Name ("j_preset_menu_open/nested_1000")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (stepForward, nested_1000, thousandNestedFolders)->Name ("k_preset_step/nested_1000")->Unit (benchmark::kMillisecond);
