#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/Tavrel_GuiCommon.h"

#include <optional>

/** What the post-filter section's sub-panels share: their knob colours and looks, their
    background, and binding a row of knobs. Each sub-panel declares its attachments after the
    knobs they bind, so every binding goes before its knob.
*/
class PostFilterSubPanel : public Tavrel_GuiCommon
{
public:
    void paint (juce::Graphics& g) override;

protected:
    PostFilterSubPanel() = default;

    /** The standard knob set-up in the sub-panels' colours, on the bipolar or the unipolar look. */
    void setupFilterKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind, bool bipolar,
                          std::optional<double> doubleClickValue);

    /** A slider attachment per (ID, knob), in the given order. */
    template <size_t N>
    static void bindKnobs (juce::AudioProcessorValueTreeState& state,
                           std::array<std::unique_ptr<ParameterBinding::SliderAttachment>, N>& attachments,
                           const std::pair<const char*, juce::Slider*> (&bindings)[N])
    {
        for (size_t i = 0; i < N; ++i)
            attachments[i] = ParameterBinding::bindSlider (state, bindings[i].first, *bindings[i].second);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostFilterSubPanel)
};
