#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Tells an LV2 host the value of every parameter.

    JUCE's LV2 wrapper sends the host a parameter's value only when that value changes, so a host
    that does not take the defaults from the plug-in's description shows nothing until then. Each
    parameter's value is handed to the processor's listeners once more; the wrapper sends them all
    with its next block. Other wrappers pass such a call on to the host as an edit, so they are
    left out. Not for the audio thread: it takes each parameter's listener lock.
*/
void reportParameterValuesToLv2Host (juce::AudioProcessor& processor);
