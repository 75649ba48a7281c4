#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <limits>

// The ways JUCE's plug-in wrappers and hosts hand a value to a parameter, and the values that are
// not numbers a host may send.
namespace HostWrites
{
    struct Route
    {
        const char* name;
        void (*write) (juce::RangedAudioParameter&, float);
    };

    inline const Route routes[] = {
        // JUCE's VST3 wrapper, from the host's automation or its controller.
        { "setValueNotifyingHost", [] (juce::RangedAudioParameter& p, float v) { p.setValueNotifyingHost (v); } },
        { "inside a gesture", [] (juce::RangedAudioParameter& p, float v)
          {
              p.beginChangeGesture();
              p.setValueNotifyingHost (v);
              p.endChangeGesture();
          } },
        // JUCE's LV2 wrapper: a plain value, mapped through the parameter's range, written when it
        // differs from the parameter's own.
        { "LV2 plain value", [] (juce::RangedAudioParameter& p, float v)
          {
              const auto normalised = p.convertTo0to1 (v);

              if (normalised != p.getValue())
                  p.setValueNotifyingHost (normalised);
          } },
        // A host that stores the value and tells the listeners itself.
        { "setValue", [] (juce::RangedAudioParameter& p, float v)
          {
              static_cast<juce::AudioProcessorParameter&> (p).setValue (v);
              p.sendValueChangedMessageToListeners (v);
          } },
    };

    inline float fromBits (juce::uint32 bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    struct NonNumber
    {
        const char* name;
        float value;
    };

    inline const NonNumber nonNumbers[] = {
        { "quiet NaN", std::numeric_limits<float>::quiet_NaN() },
        { "negative NaN", -std::numeric_limits<float>::quiet_NaN() },
        { "signalling NaN", std::numeric_limits<float>::signaling_NaN() },
        { "NaN with a payload", fromBits (0x7fc12345) },
    };
}
