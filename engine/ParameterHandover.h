#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

/** The one lock-free path by which parameter changes reach the audio thread.

    A fixed table of IDs, each with an atomic value and a dirty bit. store() may be called on any
    thread: it writes the value, then sets the bit (release). applyPending() runs on the audio
    side: it takes the dirty bits (acquire) and hands each changed (ID, value) pair to the
    single-threaded handlers. It has one caller at a time (the owner serialises its audio-side
    calls): two callers at once could each take a bit and apply an older value after a newer one.
    A value stored twice before it is applied is applied once, with the later value. Non-finite
    values and unknown IDs are dropped here.
*/
class ParameterHandover
{
public:
    static constexpr int capacity = 128;

    explicit ParameterHandover (const juce::StringArray& parameterIds)
        : ids (parameterIds)
    {
        jassert (ids.size() <= capacity);

        for (auto& value : values)
            value.store (0.0f, std::memory_order_relaxed);

        for (auto& word : dirty)
            word.store (0, std::memory_order_relaxed);
    }

    // Any thread. Returns false when the pair was dropped.
    bool store (const juce::String& id, float value) noexcept
    {
        const int index = ids.indexOf (id);

        if (index < 0 || ! std::isfinite (value))
            return false;

        values[(size_t) index].store (value, std::memory_order_relaxed);
        dirty[(size_t) index / 64].fetch_or (std::uint64_t { 1 } << (index % 64), std::memory_order_release);
        return true;
    }

    // Audio side: calls apply (const juce::String& id, float value) for every pending change.
    template <typename Apply>
    void applyPending (Apply&& apply)
    {
        for (size_t word = 0; word < dirty.size(); ++word)
        {
            auto bits = dirty[word].exchange (0, std::memory_order_acquire);

            while (bits != 0)
            {
                const int bit = lowestSetBit (bits);
                bits &= bits - 1;
                const auto index = (int) word * 64 + bit;
                apply (ids.getReference (index), values[(size_t) index].load (std::memory_order_relaxed));
            }
        }
    }

    const juce::StringArray& getIds() const noexcept { return ids; }

private:
    static int lowestSetBit (std::uint64_t bits) noexcept { return __builtin_ctzll (bits); }

    static_assert (std::atomic<float>::is_always_lock_free, "parameter values must be lock-free");
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "dirty masks must be lock-free");

    const juce::StringArray ids;
    std::array<std::atomic<float>, capacity> values;
    std::array<std::atomic<std::uint64_t>, capacity / 64> dirty;

    JUCE_DECLARE_NON_COPYABLE (ParameterHandover)
};
