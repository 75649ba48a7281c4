// The LV2 build seen through a bare host that keeps nothing of its own: it knows a parameter's
// value only from the patch:Set messages the plug-in writes to its output. It opens the plug-in's
// editor as LV2 hosts do, through the UI of the same library, and gives it idle calls, in which
// the plug-in runs its messages.

#include <gtest/gtest.h>

// JUCE's copy of the LV2 headers comes first on the include path; it and its sequence loop
// macro trip this warning.
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "common/Watchdog.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Given to `instantiate`; no other sample rate is used in the tests.
    constexpr double sampleRate = 48000.0;
    // One value serves as the advertised maximum block length, the length of each audio buffer and
    // the frame count of every `run`, so the three always agree.
    constexpr int32_t blockSize = 256;
    // Supplied by the build; it is the prefix of every parameter property URI the tests send or
    // read.
    const std::string pluginUri = TAVREL_LV2_URI;

    // The 35 parameters and their defaults in plain units, as the parameter table gives them.
    const std::vector<std::pair<std::string, float>> tableDefaults = {
        { "input_level", 1.0f },           { "input_drive", 0.0f },          { "input_hp", 0.0f },
        { "input_lp", 1.0f },              { "delay_enginetype", 0.0f },     { "simple_timerange", 1.0f },
        { "simple_delaytime", 0.5f },      { "simple_timesync", 0.0f },      { "simple_timepingpong", 0.0f },
        { "simple_timeoffset", 0.0f },     { "delayshared_feedback", 0.5f }, { "delayshared_xfeedback", 0.0f },
        { "delayshared_fbhp", 0.0f },      { "delayshared_fblp", 1.0f },     { "delaymain_pan", 0.5f },
        { "delaymain_panlocation", 1.0f }, { "delaymain_out", 1.0f },        { "delaymain_gain", 0.0f },
        { "postfilter_onoff", 0.0f },      { "postfilter_filtertype", 0.0f }, { "postfilter_hplp_locut", 0.0f },
        { "postfilter_hplp_hicut", 1.0f }, { "lofi_onoff", 0.0f },           { "lofi_prepost", 1.0f },
        { "lofi_bitreduce", 0.0f },        { "lofi_downsamp", 0.0f },        { "ducker_onoff", 0.0f },
        { "ducker_source", 1.0f },         { "ducker_sens", 0.5f },          { "ducker_attack", 0.5f },
        { "ducker_release", 0.5f },        { "output_dry", 1.0f },           { "output_wet", 0.8f },
        { "output_limit", 0.0f },          { "output_bypass", 0.0f },
    };

    using Values = std::map<std::string, float>;

    // Hands out URIDs 1, 2, 3 and so on, in the order URIs are first asked for; 0 is never issued,
    // and asking again for a known URI returns its existing id.
    class UridMap
    {
    public:
        // For example, the first URI mapped gets 1 and is stored at `uris[0]`.
        LV2_URID map (const char* uri)
        {
            const auto found = ids.find (uri);

            if (found != ids.end())
                return found->second;

            uris.push_back (uri);
            return ids[uri] = (LV2_URID) uris.size();
        }

        // Any id that was never issued, including 0 (which wraps around as unsigned), makes `at`
        // throw `std::out_of_range`.
        const std::string& unmap (LV2_URID id) const { return uris.at (id - 1); }

        // The handle is this object, so the map must outlive every `Instance` that uses it and
        // must not be moved or copied.
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri)
                               { return static_cast<UridMap*> (self)->map (uri); } };

    private:
        std::map<std::string, LV2_URID> ids;
        std::vector<std::string> uris;
    };

    // The plug-in's shared library, opened once for the whole run.
    void* pluginLibrary()
    {
        // Opened on first call and cached in a function-local static; `RTLD_LOCAL` keeps the
        // plug-in's symbols out of the global namespace, and on failure the pointer stays null for
        // the whole run.
        static void* const library = dlopen ((std::string (TAVREL_LV2_BUNDLE) + "/libTavrel_free.so").c_str(),
                                             RTLD_NOW | RTLD_LOCAL);
        return library;
    }

    const LV2_Descriptor* pluginDescriptor()
    {
        // With no library both descriptor lookups yield null instead of calling `dlsym` on a null
        // handle.
        const auto entry = pluginLibrary() != nullptr
                               ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (pluginLibrary(), "lv2_descriptor"))
                               : nullptr;
        // Only index 0 is asked for, the first plug-in the library describes.
        return entry != nullptr ? entry (0) : nullptr;
    }

    const LV2UI_Descriptor* pluginUiDescriptor()
    {
        const auto entry = pluginLibrary() != nullptr
                               ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (pluginLibrary(), "lv2ui_descriptor"))
                               : nullptr;
        return entry != nullptr ? entry (0) : nullptr;
    }

    // One instance, run block by block. JUCE's wrapper numbers the ports: the audio inputs, the
    // audio outputs, then the atom input, the atom output, latency, free-wheeling and enabled.
    class Instance
    {
    public:
        // On any failure below, `handle` stays null, so `isValid` reports false and the destructor
        // skips deactivation.
        explicit Instance (UridMap& mapIn)
            : urids (mapIn)
        {
            maxBlock = blockSize;
            // Announces the maximum block length as an `atom:Int` pointing at the member
            // `maxBlock`, which lives as long as the instance.
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                           urids.map (LV2_ATOM__Int), &maxBlock };
            // An all-zero entry ends the options list.
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            descriptor = pluginDescriptor();

            // A library whose first descriptor has a different URI is not instantiated.
            if (descriptor == nullptr || pluginUri != descriptor->URI)
                return;

            // The `features` array already holds valid pointers here, because member initialisers
            // run before the constructor body.
            handle = descriptor->instantiate (descriptor, sampleRate, TAVREL_LV2_BUNDLE, features);

            if (handle == nullptr)
                return;

            // Ports 0 to 3 are the two audio inputs and the two audio outputs, each `blockSize`
            // floats long.
            for (uint32_t port = 0; port < 4; ++port)
                descriptor->connect_port (handle, port, audio[port].data());

            descriptor->connect_port (handle, 4, input.data());
            descriptor->connect_port (handle, 5, output.data());
            descriptor->connect_port (handle, 6, &latency);
            descriptor->connect_port (handle, 7, &freeWheeling);
            descriptor->connect_port (handle, 8, &enabled);
            descriptor->activate (handle);
        }

        ~Instance()
        {
            closeEditor();

            if (handle != nullptr)
            {
                descriptor->deactivate (handle);
                descriptor->cleanup (handle);
            }
        }

        bool isValid() const { return handle != nullptr; }

        // Runs one block, sending the given values (plain units) as patch:Set messages, and
        // returns the values the plug-in reported.
        Values run (const Values& toSend = {})
        {
            writeInput (toSend);

            // Before every block the output sequence header announces the full buffer capacity:
            // 8192 words × 8 bytes − the 8-byte atom header = 65528 bytes the plug-in may fill.
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            sequence->atom.type = urids.map (LV2_ATOM__Chunk);
            sequence->atom.size = (uint32_t) (output.size() * sizeof (output[0]) - sizeof (LV2_Atom));

            descriptor->run (handle, (uint32_t) blockSize);
            // Only what the plug-in wrote during this block is read back, since the header was
            // reset before `run`.
            return readOutput();
        }

        std::string saveState()
        {
            std::string saved;
            // The store callback keeps only the last value given, assigning it to `saved` whatever
            // its key.
            stateInterface()->save (handle, [] (LV2_State_Handle target, uint32_t, const void* value, size_t size,
                                                uint32_t, uint32_t) -> LV2_State_Status
            {
                static_cast<std::string*> (target)->assign (static_cast<const char*> (value), size);
                return LV2_STATE_SUCCESS;
            }, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
            return saved;
        }

        void restoreState (const std::string& saved)
        {
            // Bundles the saved text with the two URIDs the retrieve callback needs to answer.
            struct Source
            {
                const std::string* text;
                LV2_URID key, stringType;
            } source { &saved, urids.map ((pluginUri + ":StateString").c_str()), urids.map (LV2_ATOM__String) };

            stateInterface()->restore (handle, [] (LV2_State_Handle from, uint32_t key, size_t* size, uint32_t* type,
                                                   uint32_t* flags) -> const void*
            {
                const auto* s = static_cast<const Source*> (from);

                // Only the state-string key is answered; every other key is reported absent.
                if (key != s->key)
                    return nullptr;

                *size = s->text->size();
                *type = s->stringType;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return s->text->c_str();
            }, &source, 0, features);
        }

        // The plug-in's editor, made off screen: with no display the UI makes no window, so any
        // parent handle does.
        bool openEditor()
        {
            // The UI descriptor is looked up on every call; without it, or without a running
            // instance, no editor is made.
            uiDescriptor = pluginUiDescriptor();

            if (uiDescriptor == nullptr || handle == nullptr)
                return false;

            // Instance access gives the UI the plug-in handle itself, so the editor talks to the
            // instance directly.
            instanceFeature.data = handle;
            LV2UI_Widget widget = nullptr;
            // The write function drops everything, so whatever the editor sends never reaches the
            // plug-in through the host.
            ui = uiDescriptor->instantiate (uiDescriptor, pluginUri.c_str(), TAVREL_LV2_BUNDLE,
                                            [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                            this, &widget, uiFeatures);
            return ui != nullptr;
        }

        // Can be called repeatedly: `ui` is cleared after cleanup, so the destructor never cleans
        // the same UI twice.
        void closeEditor()
        {
            if (ui != nullptr)
                uiDescriptor->cleanup (ui);

            ui = nullptr;
        }

        // One idle call of the editor: the plug-in runs its messages until none is left.
        void idle()
        {
            // The idle extension is fetched on each call.
            const auto* idleInterface = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));
            idleInterface->idle (ui);
        }

    private:
        const LV2_State_Interface* stateInterface() const
        {
            return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        }

        // Forges one sequence into `input` (1024 words, 8192 bytes), with one `patch:Set` object
        // per value at frame 0; for example `input_level` is sent as the URID of `pluginUri` +
        // ":input_level" with a float body.
        void writeInput (const Values& toSend)
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &urids.feature);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (input[0]));

            LV2_Atom_Forge_Frame sequence;
            // Unit 0 leaves the sequence timestamps in frames.
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            for (const auto& [id, value] : toSend)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, urids.map ((pluginUri + ":" + id).c_str()));
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &object);
            }

            // Closing the sequence frame writes its final size into the header the plug-in reads.
            lv2_atom_forge_pop (&forge, &sequence);
        }

        // Collects every `patch:Set` whose property is a URID and whose value is a float, keyed by
        // the property URI with the plug-in prefix removed; if one parameter appears twice, the
        // later event wins.
        Values readOutput()
        {
            Values reported;
            const auto prefix = pluginUri + ":";
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (output.data());

            LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
            {
                // Both object atom types are accepted.
                if (event->body.type != urids.map (LV2_ATOM__Object) && event->body.type != urids.map (LV2_ATOM__Blank))
                    continue;

                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (object->body.otype != urids.map (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);

                if (property == nullptr || value == nullptr || property->type != urids.map (LV2_ATOM__URID)
                    || value->type != urids.map (LV2_ATOM__Float))
                    continue;

                // Every URID in the output was issued by this map, because the plug-in's only URID
                // mapping is the one passed in the features.
                const auto& uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);

                // A starts-with test: properties outside the plug-in's own URI space are ignored.
                if (uri.rfind (prefix, 0) == 0)
                    reported[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }

            return reported;
        }

        UridMap& urids;
        const LV2_Descriptor* descriptor = nullptr;
        LV2_Handle handle = nullptr;

        int32_t maxBlock = 0;
        // One real option followed by the terminating entry.
        LV2_Options_Option options[2] {};
        LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // Each feature array ends with a null pointer, as LV2 requires.
        const LV2_Feature* features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        const LV2UI_Descriptor* uiDescriptor = nullptr;
        LV2UI_Handle ui = nullptr;
        // Ignores any resize request the editor makes.
        LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle, int, int) { return 0; } };
        LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, nullptr };
        LV2_Feature parentFeature { LV2_UI__parent, this };
        LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        // No data is attached; the feature only announces that the host makes idle calls.
        LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* uiFeatures[6] { &mapFeature, &instanceFeature, &parentFeature, &resizeFeature, &idleFeature, nullptr };

        std::vector<float> audio[4] { std::vector<float> (blockSize), std::vector<float> (blockSize),
                                      std::vector<float> (blockSize), std::vector<float> (blockSize) };
        // The forge writes only inside these 8192 bytes; the 64-bit elements keep the atom data
        // 8-byte aligned.
        std::vector<uint64_t> input = std::vector<uint64_t> (1024);
        std::vector<uint64_t> output = std::vector<uint64_t> (8192);
        // `enabled` at 1 keeps the plug-in processing.
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    };

    // `reported` must hold exactly as many entries as the parameter table (35), and each expected
    // value must be present and match within `EXPECT_FLOAT_EQ`'s tolerance.
    void expectEveryParameter (const Values& reported, const Values& expected, const char* when)
    {
        EXPECT_EQ (reported.size(), tableDefaults.size()) << when;

        for (const auto& [id, value] : expected)
        {
            const auto found = reported.find (id);

            if (found == reported.end())
                ADD_FAILURE() << when << ": " << id << " was not reported";
            else
                EXPECT_FLOAT_EQ (found->second, value) << when << ": " << id;
        }
    }

    // The table's defaults as a map keyed by parameter id.
    Values defaults() { return { tableDefaults.begin(), tableDefaults.end() }; }

    // Values far from the defaults, two of them whole-number choices, in plain units.
    const Values customValues = { { "simple_delaytime", 0.25f }, { "simple_timerange", 2.0f }, { "delay_enginetype", 3.0f },
                                  { "output_wet", 0.5f },        { "lofi_onoff", 1.0f },       { "input_level", 0.75f } };

    // The defaults with the six custom values written over them: the full set a restore of the
    // custom state should report.
    Values withCustomValues()
    {
        auto values = defaults();

        for (const auto& [id, value] : customValues)
            values[id] = value;

        return values;
    }
}

TEST (Lv2ValueReport, EveryParameterIsReportedWithItsDefaultWhenThePlugInStarts)
{
    UridMap urids;
    Instance instance (urids);
    ASSERT_TRUE (instance.isValid());

    expectEveryParameter (instance.run(), defaults(), "first block");
    // A block with no change reports nothing, so the full report is tied to start-up.
    EXPECT_TRUE (instance.run().empty()) << "nothing changed, nothing more is reported";
}

TEST (Lv2ValueReport, EveryParameterIsReportedAfterEachStateRestore)
{
    UridMap urids;
    Instance source (urids);
    ASSERT_TRUE (source.isValid());
    // Uses up the start-up report, so the custom values arrive in a later block.
    source.run();
    source.run (customValues);
    const auto saved = source.saveState();
    ASSERT_FALSE (saved.empty());

    Instance restored (urids);
    ASSERT_TRUE (restored.isValid());
    // Clears the new instance's start-up report first, so the report checked next comes from the
    // restore.
    restored.run();
    restored.restoreState (saved);
    expectEveryParameter (restored.run(), withCustomValues(), "restored into a new instance");

    // Restoring what the plug-in already holds changes no value; the host still hears them all.
    restored.restoreState (saved);
    expectEveryParameter (restored.run(), withCustomValues(), "restored again");
}

namespace
{
    // Blocks run on a thread of their own, as a host's audio thread runs them.
    Values runOnAudioThread (Instance& instance, const Values& toSend = {})
    {
        Values reported;
        // `join` makes the call synchronous, which keeps the by-reference captures valid.
        std::thread ([&] { reported = instance.run (toSend); }).join();
        return reported;
    }

    // Every one of the 35 table ids set to the same value.
    Values everyParameterAt (float value)
    {
        Values values;

        for (const auto& [id, defaultValue] : tableDefaults)
            values[id] = value;

        return values;
    }

    // A few of the editor's idle calls. Idle calls that never return end the program: nothing
    // can release them.
    void idle (Instance& instance, const char* what)
    {
        // The second callback runs if the idle calls have not finished within 30 seconds;
        // `std::_Exit` ends the process at once, without destructors or exit handlers.
        finishesWithin (std::chrono::seconds (30), [&]
        {
            for (int i = 0; i < 10; ++i)
            {
                instance.idle();
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }, [what]
        {
            std::fprintf (stderr, "the plug-in's message loop does not return: %s\n", what);
            std::_Exit (1);
        });
    }

    // Every value the plug-in holds, as its saved state gives them back.
    Values heldValues (Instance& instance)
    {
        // Restoring the instance's own state makes it report every parameter, as the restore test
        // shows, and the next block collects that report.
        instance.restoreState (instance.saveState());
        return runOnAudioThread (instance);
    }
}

TEST (Lv2HostValues, NaNFromTheHostChangesNothingWhileTheEditorIsOpen)
{
    UridMap urids;
    Instance instance (urids);
    ASSERT_TRUE (instance.isValid());
    runOnAudioThread (instance, customValues);
    ASSERT_TRUE (instance.openEditor());
    idle (instance, "editor opened");

    // A NaN for every parameter, sent while the editor is open and receiving idle calls.
    runOnAudioThread (instance, everyParameterAt (std::numeric_limits<float>::quiet_NaN()));
    idle (instance, "NaN written while the editor is open");

    // Each parameter must still hold its custom value or its default.
    expectEveryParameter (heldValues (instance), withCustomValues(), "after NaN");
    idle (instance, "state restored");
}

TEST (Lv2HostValues, NaNFromTheHostLeavesAnEditorOpenedLaterUsable)
{
    UridMap urids;
    Instance instance (urids);
    ASSERT_TRUE (instance.isValid());
    runOnAudioThread (instance, customValues);
    // The NaN values arrive before any editor exists.
    runOnAudioThread (instance, everyParameterAt (std::numeric_limits<float>::quiet_NaN()));

    ASSERT_TRUE (instance.openEditor());
    idle (instance, "editor opened after NaN");

    // The editor opened afterwards must leave every held value at its custom value or its default.
    expectEveryParameter (heldValues (instance), withCustomValues(), "after NaN");
}
