/*
 * Puts a VST3 format, and an LV2 one when JUCE can host it, into one format manager and loads
 * plug-ins through it. The chosen format turns a file or identifier into plug-in descriptions, and
 * the manager instantiates the first of them. Every failure comes back as an error string beside a
 * null result. The raw format pointers stay usable because the manager owns the formats for the
 * host's lifetime.
 */
#include "PluginHost.h"

PluginHost::PluginHost()
{
    formats.addFormat (vst3 = new juce::VST3PluginFormat());
   #if JUCE_PLUGINHOST_LV2
    formats.addFormat (lv2 = new juce::LV2PluginFormat());
   #endif
}

PluginHost::~PluginHost() = default;

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (juce::AudioPluginFormat& format,
                                                             const juce::String& fileOrIdentifier,
                                                             double sampleRate, int blockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // Only the first description found is used, so a bundle holding several plug-in types loads
    // its first.
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.isEmpty())
    {
        error = "no " + format.getName() + " plug-in found at " + fileOrIdentifier;
        return nullptr;
    }

    auto instance = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);

    // The manager can fail without a message, so one is filled in and a null result still comes
    // with an error.
    if (instance == nullptr && error.isEmpty())
        error = "the " + format.getName() + " plug-in at " + fileOrIdentifier + " could not be instantiated";

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadVst3 (const juce::File& bundle, double sampleRate,
                                                                 int blockSize, juce::String& error)
{
    return load (*vst3, bundle.getFullPathName(), sampleRate, blockSize, error);
}

#if JUCE_PLUGINHOST_LV2
std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadLv2 (const juce::String& uri, const juce::FileSearchPath& bundleFolders,
                                                                double sampleRate, int blockSize, juce::String& error)
{
    // Searched recursively and without plug-ins that need asynchronous instantiation. This
    // registers the folders' bundles before the URI is looked up. The returned URI list is not
    // needed here.
    lv2->searchPathsForPlugins (bundleFolders, true, false);
    return load (*lv2, uri, sampleRate, blockSize, error);
}

juce::StringArray PluginHost::findLv2Plugins (const juce::FileSearchPath& bundleFolders)
{
    return lv2->searchPathsForPlugins (bundleFolders, true, false);
}
#endif

juce::AudioProcessorParameter* PluginHost::findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // The ID's hash is kept to its low 31 bits so it is non-negative, then written in decimal; a
    // hash of -5 becomes "2147483643".
    const auto vst3Number = juce::String ((juce::int32) (id.hashCode() & 0x7fffffff));

    for (auto* parameter : plugin.getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

        // A parameter that is not a hosted one has no ID to compare, so it is skipped.
        if (hosted == nullptr)
            continue;

        const auto hostedId = hosted->getParameterID();

        // The first parameter matching in any of the three ways wins: exactly, by an ":<id>"
        // ending, or by the decimal hash.
        if (hostedId == id || hostedId.endsWith (":" + id) || hostedId == vst3Number)
            return parameter;
    }

    return nullptr;
}
