/*
 * Hands each parameter's current value to its listeners again, but only under the LV2 wrapper.
 */
#include "plugin/HostValueReport.h"

void reportParameterValuesToLv2Host (juce::AudioProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
