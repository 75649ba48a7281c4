/*
 * Wraps one Tavrel_freeAudioProcessor behind plain calls from a host. initialise must succeed
 * before render runs, and render processes the caller's two channel arrays in place under the
 * processor's callback lock. The instance is the processor's play head, reporting a sample count
 * that each render advances. getClassInfo packs the processor state with fixed component codes;
 * setClassInfo checks those codes before restoring the state. Tavrel_freeAUEntry creates and
 * deletes instances by selector.
 */
#include "plugin/Tavrel_freeAUInstance.h"

#include <cmath>

namespace
{
    // Written by getClassInfo and checked by setClassInfo.
    constexpr const char* componentType = "aufx";
    constexpr const char* componentSubtype = "Tvrf";
    constexpr const char* componentManufacturer = "Vekp";

    bool namesAnotherComponent (const juce::var& classInfo, const char* key, const char* expected)
    {
        // A missing key is accepted; only a key that is present with a different value rejects the
        // info.
        return classInfo.hasProperty (key) && classInfo[key].toString() != expected;
    }
}

Tavrel_freeAUInstance::Tavrel_freeAUInstance (Tavrel_freeAudioProcessor::Settings settings)
    : processor (std::make_unique<Tavrel_freeAudioProcessor> (settings))
{
    // Paired with the reset in the destructor, so the processor keeps no pointer to an instance
    // that is gone.
    processor->setPlayHead (this);
}

Tavrel_freeAUInstance::~Tavrel_freeAUInstance()
{
    processor->setPlayHead (nullptr);
}

bool Tavrel_freeAUInstance::initialise (double sampleRate, int maximumBlockSize)
{
    // NaN, infinite or non-positive rates and blocks below 1 are refused, leaving earlier settings
    // in place.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0) || maximumBlockSize < 1)
        return false;

    rate = sampleRate;
    maximumBlock = maximumBlockSize;
    midi.ensureSize (256);

    // Holding the callback lock keeps processBlock from running while the processor is
    // re-prepared.
    const juce::ScopedLock lock (processor->getCallbackLock());
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    initialised = true;
    return true;
}

bool Tavrel_freeAUInstance::render (float* left, float* right, int numSamples)
{
    // Zero samples are accepted, and anything above the size given to initialise is refused.
    if (! initialised || numSamples < 0 || numSamples > maximumBlock)
        return false;

    float* channels[] = { left, right };
    // The buffer refers to the caller's arrays, so the processor writes its output into them
    // directly.
    juce::AudioBuffer<float> block (channels, 2, numSamples);
    // No MIDI input is passed in; each block starts with an empty buffer.
    midi.clear();

    {
        const juce::ScopedLock lock (processor->getCallbackLock());

        if (hostBypass)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);
    }

    // Advanced after the block, so getPosition during processing reports the block's first sample.
    samplePosition += numSamples;
    return true;
}

int Tavrel_freeAUInstance::getNumParameters() const
{
    return processor->getParameters().size();
}

juce::String Tavrel_freeAUInstance::getParameterID (int index) const
{
    return processor->parameterIds[index];
}

int Tavrel_freeAUInstance::getParameterIndex (const juce::String& parameterID) const
{
    return processor->parameterIds.indexOf (parameterID);
}

float Tavrel_freeAUInstance::getParameter (int index) const
{
    // An index out of range gives null, which reads as 0.
    if (auto* parameter = processor->getParameters()[index])
        return parameter->getValue();

    return 0.0f;
}

bool Tavrel_freeAUInstance::setParameter (int index, float normalisedValue)
{
    auto* parameter = processor->getParameters()[index];

    // NaN and values outside 0–1, such as 1.5, are refused before the parameter sees them.
    if (parameter == nullptr || ! std::isfinite (normalisedValue) || normalisedValue < 0.0f || normalisedValue > 1.0f)
        return false;

    parameter->setValueNotifyingHost (normalisedValue);
    return true;
}

juce::var Tavrel_freeAUInstance::getClassInfo()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto* info = new juce::DynamicObject();
    info->setProperty ("version", JucePlugin_VersionCode);
    info->setProperty ("type", componentType);
    info->setProperty ("subtype", componentSubtype);
    info->setProperty ("manufacturer", componentManufacturer);
    info->setProperty ("name", processor->getName());
    info->setProperty (stateKey, state);
    return juce::var (info);
}

Tavrel_freeAudioProcessor::LoadResult Tavrel_freeAUInstance::setClassInfo (const juce::var& classInfo)
{
    // Null when the key is missing or its value is not binary data.
    const auto* state = classInfo[stateKey].getBinaryData();

    if (state == nullptr
        || namesAnotherComponent (classInfo, "type", componentType)
        || namesAnotherComponent (classInfo, "subtype", componentSubtype)
        || namesAnotherComponent (classInfo, "manufacturer", componentManufacturer))
        return {};

    // An empty LoadResult is returned above when the state is missing or the codes disagree.
    return processor->restoreState (state->getData(), (int) state->getSize());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Tavrel_freeAUInstance::getPosition() const
{
    PositionInfo position;
    // Always reports playing; the tempo is set only when one has been given.
    position.setIsPlaying (true);
    position.setTimeInSamples (samplePosition);

    // Before initialise the rate is 0, so no time in seconds is reported.
    if (rate > 0.0)
        position.setTimeInSeconds ((double) samplePosition / rate);

    if (tempo.has_value())
        position.setBpm (*tempo);

    return position;
}

std::unique_ptr<Tavrel_freeAUInstance> Tavrel_freeAUFactory (Tavrel_freeAudioProcessor::Settings settings)
{
    return std::make_unique<Tavrel_freeAUInstance> (settings);
}

int Tavrel_freeAUEntry (Tavrel_freeAUSelector selector, Tavrel_freeAUInstance*& instance)
{
    switch (selector)
    {
        case Tavrel_freeAUSelector::open:
            // Ownership passes to the caller, and the close selector deletes the instance.
            instance = Tavrel_freeAUFactory().release();
            return 0;

        case Tavrel_freeAUSelector::close:
            // Closing a null instance, like an unknown selector, returns -1.
            if (instance == nullptr)
                return -1;

            delete instance;
            instance = nullptr;
            return 0;
    }

    return -1;
}
