#include "plugin/Tavrel_freeAudioProcessor.h"

#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"
#include "plugin/HostValueReport.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/VekParameterState.h"

#include <cmath>
#include <optional>

namespace
{
    constexpr const char* stateTag = "TAVRELFREE";
    constexpr const char* bypassId = "output_bypass";
    constexpr const char* limitId = "output_limit";

    // Rows that a load leaves alone while the output lock is on.
    constexpr int firstOutputRow = 31;

    // Rows whose sense was inverted before version 1.0.1 (input_lp, delayshared_fblp,
    // postfilter_hplp_hicut).
    bool isInvertedInOldStates (int row) noexcept { return row == 3 || row == 13 || row == 21; }

    // Fade length in steps of LinearGlide::stepSamples samples: floor (0.0005 * sample rate).
    constexpr double bypassFadeSeconds = 0.0005;
    constexpr int bypassFadeBlocksBeforePrepare = 22;

    // How often the engine refreshes the level meters.
    constexpr int meterIntervalMs = 70;

    int pluginVersionNumber()
    {
        return juce::String (JucePlugin_VersionString).removeCharacters (".").getIntValue();
    }

    // "112" is version 1.1.2 and reads as 1120; "1", "10" and "100" all read as 1000.
    int readVersion (const juce::String& text)
    {
        auto version = PluginStateFormat::parseInt (text);

        if (text.startsWithChar ('1'))
            while (version > 0 && version < 1000)
                version *= 10;

        return version;
    }

    bool isValidNormalised (double value) noexcept
    {
        return std::isfinite (value) && value >= 0.0 && value <= 1.0;
    }

    // Hosts hand their values to setValueNotifyingHost unchecked: JUCE's VST3 and LV2 wrappers
    // clamp them with comparisons, which NaN passes. JUCE then takes every value through the
    // parameter's range: setValue to store it, the LV2 wrapper to normalise a plain value, each
    // control's attachment to show what the listeners were told (the NaN itself), getText to
    // print it. Snapping NaN to the value the parameter holds makes such a write change neither
    // the parameter nor a control, from any thread, with no lock and no allocation. Any other
    // value snaps as before: values outside the range and infinities to its ends.
    void snapNonNumbersToHeldValue (juce::AudioParameterFloat& parameter)
    {
        const auto plain = parameter.range;

        juce::NormalisableRange<float> guarded (plain.start, plain.end, {}, {},
                                                [&parameter, interval = plain.interval] (float start, float end, float value)
        {
            return std::isnan (value) ? parameter.get()
                                      : juce::NormalisableRange<float> (start, end, interval).snapToLegalValue (value);
        });

        guarded.interval = plain.interval;
        guarded.skew = plain.skew;
        guarded.symmetricSkew = plain.symmetricSkew;
        parameter.range = guarded;
    }
}

Tavrel_freeAudioProcessor::Tavrel_freeAudioProcessor (Settings settings)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    engine = std::make_unique<Tavrel_MainEngine>();
    engine->syncSampleRate();
    engine->initialise();
    engine->startTimer (meterIntervalMs);
    latencyReport.setLookAhead (engine->limiterLookAhead());

    bypassRamp.setLength (bypassFadeBlocksBeforePrepare);
    bypassRamp.setTarget (1.0f);

    valueTreeState = std::make_unique<VekParameterState> (*this, stateLock);
    createParameters();
    valueTreeState->state = juce::ValueTree ("TAVREL");
    startUndoGrouping();

    createSnapshotTree();

    if (settings == Settings::read)
        loadSettings();
    else
        useDefaultSettings();

    // The editor's hand-over starts from snapshot A and an open lock, as the processor does.
    setPresetName (presetName.toString());
}

Tavrel_freeAudioProcessor::~Tavrel_freeAudioProcessor()
{
    stopUndoGrouping();
    stopTimer (busyTimer);
    stopTimer (recallTimer);

    for (const auto& id : parameterIds)
        valueTreeState->removeParameterListener (id, this);

    engine.reset();
}

void Tavrel_freeAudioProcessor::createParameters()
{
    const auto& table = *parameterTable;
    parameterIds.clearQuick();

    for (int row = 0; row < ParameterTable::numParameters; ++row)
    {
        const auto& id = table.ids[row];
        const auto& name = table.displayNames[row];

        // Whole-number rows are discrete so that hosts offer their steps rather than a slider.
        const auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                                    .withLabel (name)
                                    .withAutomatable (true)
                                    .withDiscrete (table.isWholeNumber (row));

        auto parameter = std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { id, 1 }, name, table.ranges[row], table.defaultValues[row], attributes);
        snapNonNumbersToHeldValue (*parameter);
        valueTreeState->createAndAddParameter (std::move (parameter));

        valueTreeState->addParameterListener (id, this);
        parameterIds.add (id);
        parameterChanged (id, table.defaultValues[row]);
    }
}

const juce::String Tavrel_freeAudioProcessor::getName() const
{
    return "Tavrel_free";
}

bool Tavrel_freeAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannels() == 2 && layouts.getMainOutputChannels() == 2;
}

juce::AudioProcessorEditor* Tavrel_freeAudioProcessor::createEditor()
{
    return new Tavrel_freeAudioProcessorEditor (*this);
}

//==============================================================================
void Tavrel_freeAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    engine->parameterChanged (parameterID, newValue);

    if (parameterID == bypassId)
    {
        pendingBypassValue.store (newValue, std::memory_order_relaxed);
        bypassChangePending.store (true, std::memory_order_release);
    }

    // The engine switches its limiter with the same test, v > 0, and skips non-finite values.
    if (parameterID == limitId && std::isfinite (newValue))
        latencyReport.setLimiterOn (newValue > 0.0f);

    noteParameterChange();
}

void Tavrel_freeAudioProcessor::takePendingBypassChange() noexcept
{
    if (! bypassChangePending.exchange (false, std::memory_order_acquire))
        return;

    const auto value = pendingBypassValue.load (std::memory_order_relaxed);

    if (value == 1.0f)
        bypassEngaged = true;

    bypassRamp.setTarget (1.0f - value);
}

void Tavrel_freeAudioProcessor::timerCallback (int timerID)
{
    if (timerID == undoGroupTimer)
    {
        closeUndoStepWhenDue();
        return;
    }

    if (! deadlineReached (timerID))
        return;

    const juce::ScopedLock lock (stateLock);

    switch (timerID)
    {
        case busyTimer:
            busyFlag = false;
            stopTimer (busyTimer);
            break;

        case recallTimer:
            stopTimer (recallTimer);
            recalling = false;
            break;

        default:
            break;
    }
}

//==============================================================================
void Tavrel_freeAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    {
        // A host may prepare while another thread still runs a block: the two take turns.
        const juce::ScopedLock lock (processLock);
        takePendingBypassChange();

        if (std::isfinite (sampleRate) && sampleRate > 0.0)
            bypassRamp.setLength ((int) std::floor (bypassFadeSeconds * sampleRate));

        engine->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
        latencyReport.setLookAhead (engine->limiterLookAhead());
        reportParameterValuesToLv2Host (*this);
    }

    // Hosts read the latency once the plug-in is prepared. The host may call back from the
    // report, so it is made with the block lock released.
    latencyReport.report();
}

void Tavrel_freeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();
    clearUnusedOutputs (buffer);
    engine->setPlayHead (getPlayHead());

    if (numSamples == 0 || buffer.getNumChannels() < 2)
        return;

    const juce::ScopedLock lock (processLock);
    takePendingBypassChange();

    // Once the fade is over, the processed sound or the input passes alone.
    if (bypassEngaged && ! engine->isCrossfadeMoving (bypassRamp))
    {
        if (bypassRamp.target == 0.0f)
        {
            engine->processBypassed (buffer, numSamples);
            return;
        }

        if (bypassRamp.target == 1.0f)
            bypassEngaged = false;
    }

    if (bypassEngaged)
        engine->processCrossfaded (buffer, midi, numSamples, bypassRamp);
    else
        engine->processEngine (buffer, midi, numSamples);
}

// The host's bypass passes the input as the bypass parameter does once its fade is over: as
// late as processing, so a host that compensates the reported latency keeps it aligned.
void Tavrel_freeAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();
    clearUnusedOutputs (buffer);

    if (numSamples == 0 || buffer.getNumChannels() < 2)
        return;

    const juce::ScopedLock lock (processLock);
    engine->processBypassed (buffer, numSamples);
}

void Tavrel_freeAudioProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const noexcept
{
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
// What this writes always loads again. JUCE writes a character as at most 10 bytes ("&#1114111;";
// "&quot;" is 6 for one), so the stored name and path take at most 337,920 bytes. Everything
// else is a fixed name, a number of at most 27 characters or a snapshot text of at most 32 (5
// bytes each, "&#10;"): with a preset file's line breaks and indents, under 16 KiB.
static_assert (10 * (PluginStateFormat::maxNameLength + PluginStateFormat::maxPathLength) + 16 * 1024
               < (int) PluginStateFormat::maxDocumentSize);

void Tavrel_freeAudioProcessor::writeStateXml (juce::XmlElement& state)
{
    const juce::ScopedLock lock (stateLock);

    state.setAttribute ("pluginVersion", pluginVersionNumber());
    state.setAttribute ("presetName", PluginStateFormat::storableName (presetName.toString()));
    state.setAttribute ("lastPresetFolder", PluginStateFormat::storablePath (currentPresetPath));
    state.setAttribute ("outLock", outLock.toString().getIntValue() == 1 ? 1 : 0);

    for (int row = 0; row < ParameterTable::numParameters; ++row)
        state.setAttribute (parameterIds[row], PluginStateFormat::formatNumber ((double) getLiveValue (row)));

    state.setAttribute ("snapshot_index", snapshot_index.toString().getIntValue());

    if (snapshotTree.isValid())
        state.addChildElement (PluginStateFormat::treeToXml (snapshotTree).release());
}

juce::XmlElement Tavrel_freeAudioProcessor::createStateXml()
{
    juce::XmlElement state (stateTag);
    writeStateXml (state);
    return state;
}

namespace
{
    // A stored normalised value: a finite number from 0 to 1, or nothing.
    std::optional<double> readNormalised (const juce::String& text)
    {
        const auto value = PluginStateFormat::parseNumber (text);
        return value.has_value() && isValidNormalised (*value) ? value : std::nullopt;
    }

    // The snapshots of a "snapshot" element: its first "snap_a" and first "snap_b", in the order
    // they stand, each with the values of the parameter IDs as their text (a text longer than
    // any number this program writes is kept as its value). Nothing when one of the two is
    // missing or holds a value that is not a finite number from 0 to 1. Anything else in the
    // element is left out, so a padded element costs nothing on later saves.
    std::optional<juce::ValueTree> readSnapshotTree (const juce::XmlElement* element, const juce::StringArray& ids)
    {
        if (element == nullptr || element->getTagName() != "snapshot")
            return std::nullopt;

        juce::ValueTree tree ("snapshot");

        for (const auto* child : element->getChildIterator())
        {
            const auto& type = child->getTagName();

            if ((type != "snap_a" && type != "snap_b") || tree.getChildWithName (type).isValid())
                continue;

            juce::ValueTree snapshot (type);

            for (const auto& id : ids)
            {
                if (! child->hasAttribute (id))
                    continue;

                const auto& text = child->getStringAttribute (id);
                const auto value = readNormalised (text);

                if (! value.has_value())
                    return std::nullopt;

                snapshot.setProperty (id, text.length() <= PluginStateFormat::maxNumberTextLength ? juce::var (text) : juce::var (*value),
                                      nullptr);
            }

            tree.appendChild (snapshot, nullptr);
        }

        if (tree.getNumChildren() != 2)
            return std::nullopt;

        return tree;
    }
}

Tavrel_freeAudioProcessor::LoadResult Tavrel_freeAudioProcessor::readStateXml (const juce::XmlElement* state)
{
    const OwnUndoStep step (*this);
    LoadResult result;

    busyFlag = true;

    if (state != nullptr && state->getTagName().equalsIgnoreCase (stateTag))
    {
        result.accepted = true;

        setPresetName (state->getStringAttribute ("presetName"));
        const auto version = readVersion (state->getStringAttribute ("pluginVersion"));
        currentPresetPath = state->getStringAttribute ("lastPresetFolder");
        failedPresetPath = {};
        setSnapshotIndex (PluginStateFormat::parseInt (state->getStringAttribute ("snapshot_index")));

        if (auto snapshots = readSnapshotTree (state->getFirstChildElement(), parameterIds))
        {
            snapshotTree = std::move (*snapshots);
            result.snapshotsTaken = true;
        }

        const auto locked = outLock.toString().getIntValue() == 1;

        for (int row = 0; row < ParameterTable::numParameters; ++row)
        {
            if (locked && row >= firstOutputRow)
                continue;

            // A missing attribute reads as 0.
            const auto value = readNormalised (state->getStringAttribute (parameterIds[row], "0"));

            if (! value.has_value())
            {
                ++result.rejectedValues;
                continue;
            }

            auto normalised = (float) *value;

            if (version < 1010 && isInvertedInOldStates (row))
                normalised = 1.0f - normalised;

            setParameterValue (row, normalised);
        }

        startTimerAtLeast (recallTimer, recallAfterLoadMs);
    }

    startTimerAtLeast (busyTimer, busyAfterLoadMs);
    return result;
}

void Tavrel_freeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    PluginStateFormat::writeBlock (createStateXml(), destData);
}

void Tavrel_freeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
    latencyReport.report();
    reportParameterValuesToLv2Host (*this);
}

void Tavrel_freeAudioProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    presetName = name;
    editorState.setPresetName (name);
}

UndoableStateChange::State Tavrel_freeAudioProcessor::readUndoableState() const
{
    const juce::ScopedLock lock (stateLock);
    return { { presetName.toString(), currentPresetPath, failedPresetPath },
             { snapshotTree.createCopy(), snapshot_index.toString().getIntValue() } };
}

void Tavrel_freeAudioProcessor::restoreUndoableState (const UndoableStateChange::Change& change)
{
    const juce::ScopedLock lock (stateLock);

    if (const auto& snapshots = change.snapshots)
    {
        if (snapshot_index.toString().getIntValue() != snapshots->index)
            setSnapshotIndex (snapshots->index);

        if (! snapshotTree.isEquivalentTo (snapshots->tree))
            snapshotTree = snapshots->tree.createCopy();
    }

    if (const auto& preset = change.preset)
    {
        if (presetName.toString() != preset->name)
            setPresetName (preset->name);

        currentPresetPath = preset->path;
        failedPresetPath = preset->failedPath;
    }
}

Tavrel_freeAudioProcessor::LoadResult Tavrel_freeAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    const auto state = PluginStateFormat::readBlock (data, sizeInBytes);

    if (state == nullptr)
        return {};

    const juce::ScopedLock lock (stateLock);
    const auto result = readStateXml (state.get());

    if (result.accepted)
        setOutputLock (state->getBoolAttribute ("outLock"));

    return result;
}

Tavrel_freeAudioProcessor::LoadResult Tavrel_freeAudioProcessor::loadPresetFile (const juce::File& file)
{
    const auto preset = PluginStateFormat::parseXmlFile (file);
    return loadPreset (preset.get());
}

Tavrel_freeAudioProcessor::LoadResult Tavrel_freeAudioProcessor::loadPreset (const juce::XmlElement* preset)
{
    const juce::ScopedLock lock (stateLock);

    recalling = true;
    const auto result = readStateXml (preset);

    if (! result.accepted)
        recalling = false;

    return result;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tavrel_freeAudioProcessor();
}
