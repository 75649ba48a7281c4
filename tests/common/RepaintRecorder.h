#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Stands where a window's cached image would stand and notes every area that a component or
// its children ask to have repainted, in the component's coordinates. The component owns it;
// while it is installed, the component's own painting is left out.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& installOn (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override            { areas.push_back (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

    // Whatever was asked for since the last call, joined into one rectangle.
    juce::Rectangle<int> takeUnion()
    {
        juce::Rectangle<int> all;

        for (const auto& area : areas)
            all = all.getUnion (area);

        areas.clear();
        return all;
    }

    std::vector<juce::Rectangle<int>> areas;

private:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    juce::Component& component;
};
