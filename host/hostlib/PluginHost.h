#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads VST3 and LV2 plug-ins through JUCE's own hosting, for programs that need to drive a
    plug-in the way a real host does (tests, benchmarks against other delays).

    Every call runs on the message thread. An LV2 plug-in is found by its URI among the bundles
    of the given folders and of the usual locations (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2).
    Built on a JUCE without LV2 hosting (the sanitizer builds' own), it offers VST3 alone.
*/
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    // The plug-in of a .vst3 bundle, or nullptr with `error` set.
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, double sampleRate, int blockSize,
                                                         juce::String& error);

   #if JUCE_PLUGINHOST_LV2
    // The LV2 plug-in with this URI, or nullptr with `error` set.
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, const juce::FileSearchPath& bundleFolders,
                                                        double sampleRate, int blockSize, juce::String& error);

    // The URIs of every LV2 plug-in found in the folders and the usual locations.
    juce::StringArray findLv2Plugins (const juce::FileSearchPath& bundleFolders);
   #endif

    // A hosted parameter by the plug-in's own ID: an LV2 parameter's URI or port symbol ends in
    // ":<id>", and a VST3 plug-in built with JUCE numbers its parameters by a hash of the ID.
    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

private:
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                     double sampleRate, int blockSize, juce::String& error);

    juce::AudioPluginFormatManager formats;
    juce::VST3PluginFormat* vst3 = nullptr;
   #if JUCE_PLUGINHOST_LV2
    juce::LV2PluginFormat* lv2 = nullptr;
   #endif

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};
