#pragma once

#include "engine/CrossfadeShares.h"
#include "engine/Ducker.h"
#include "engine/Limiter2.h"
#include "engine/LinearGlide.h"
#include "engine/LofiUnit.h"
#include "engine/LookAheadDelay.h"
#include "engine/ParameterHandover.h"
#include "engine/VekFxProcessorBase.h"

#include <array>
#include <atomic>
#include <memory>

class Tavrel_InProc;
class Tavrel_DelayModeMainProc;
class Tavrel_PostFilterProc;

/** The whole sound path, in place on a stereo block: dry copy, ducker key, input stage, lo-fi
    (before or after the delay), half level, delay stage, double level, post filter, ducker,
    wet level, dry/wet sum, limiter, meters.

    Glides take time, not blocks: every block runs in pieces of at most LinearGlide::stepSamples
    samples, and each piece moves every glide on by its own length. Gains glide sample by sample
    within the piece; cutoffs and times keep through each 512-sample step of their glides the
    value the step ends on, as with 512-sample blocks. What belongs to the
    host's block (the host tempo, the input stage's silence test over the whole block, the
    meters) is taken once per block.

    A bypassed block passes the input unprocessed but, while the limiter is on, one look-ahead
    late, so the plug-in's timing is the same bypassed or not. For that the engine keeps the
    latest input in a delay line of its own while the limiter runs, and the limiter follows the
    input through a bypass: whichever way the output switches, it goes on from the latest audio.
    processCrossfaded mixes the processed block with that bypassed one, for a bypass that fades;
    the mix, too, comes one look-ahead late (CrossfadeShares).

    Pieces also end where a step of the input stage's gain glides ends, so that the stage tells
    each step's silence from its own samples, and where a step of a cutoff's or the delay time's
    glide ends, so that each piece lies within one step of them.

    Threads: parameterChanged may be called on any thread; it only stores the pair in the
    lock-free hand-over, which prepareToPlay, processEngine, processCrossfaded and
    processBypassed apply at the start of their next call. Those must never overlap: the owner
    runs them one at a time (the processor holds its block lock around all of them). The meter
    levels are computed on the audio thread when requested and moved into meterLeft / meterRight
    by the 70 ms timer on the message thread.
*/
class Tavrel_MainEngine final : public VekFxProcessorBase,
                                public juce::Timer
{
public:
    Tavrel_MainEngine();
    ~Tavrel_MainEngine() override;

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void reset() override {}
    void syncSampleRate() override;
    void processEngine (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    // A block the owner bypasses: see above.
    void processBypassed (juce::AudioBuffer<float>& buffer, int numSamples);
    // The block processed and mixed, sample by sample, with the block as a bypass passes it:
    // processed x s + bypassed x (1 - s), s the glide's values, which move on by the block.
    void processCrossfaded (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples,
                            LinearGlide& processedShare);
    // False once a crossfade by the glide is over: it has arrived and its last move is heard.
    bool isCrossfadeMoving (const LinearGlide& processedShare) const noexcept
    {
        return crossfadeShares.isMoving (processedShare);
    }
    void parameterChanged (const juce::String& parameterID, float value) override;
    void initialise() override;
    virtual void requestMeterUpdate();

    // Message thread: publishes the last levels and asks the audio thread for new ones.
    void timerCallback() override;

    // 14 (1 - sqrt v) + 2, truncated: 16 bits at v = 0, 9 at v = 0.25, 2 at v = 1.
    static int lofiBitsFor (float v) noexcept;
    // v^0.4: the sample-and-hold amount (every sample taken at 0, one in a hundred at 1).
    static float lofiHoldFor (float v) noexcept;
    // The ducker's attack and release in milliseconds: 3 to 500 and 60 to 2000 along the level curve.
    static float duckerAttackMsFor (float v) noexcept;
    static float duckerReleaseMsFor (float v) noexcept;

    // The work buffers' length: at least the longest block prepared.
    int workBufferLength() const noexcept { return dryBuffer.getNumSamples(); }

    // The limiter's look-ahead at the prepared rate, in samples: while the limiter runs, the
    // whole output comes this much later. Read it where preparation does not overlap a block.
    int limiterLookAhead() const noexcept { return limiter.holdLength; }

    static constexpr double gainRampSeconds = 0.0004;
    static constexpr float limiterCeiling = 0.96716f;

    juce::Value meterLeft, meterRight;

private:
    static juce::StringArray handledParameterIds();

    std::array<VekFxProcessorBase*, 3> stagesInChainOrder() const noexcept;
    void applyPendingParameters();
    void applyParameter (const juce::String& parameterID, float value);
    void applyOwnParameter (const juce::String& parameterID, float value);
    void setRampLengths() noexcept;
    void setLimiterRate (float rate);
    void emptyLookAheads() noexcept;
    void delayCrossfades() noexcept;
    void growWorkBuffers (int numSamples);

    void process (juce::AudioBuffer<float>& buffer, int numSamples, LinearGlide* crossfade);
    int pieceLength (int samplesLeft) const noexcept;
    bool startBlock (float* left, float* right, int numSamples, int firstPiece, float firstPeak);
    void processPiece (float* left, float* right, int numSamples, bool inputFiltered, float peak) noexcept;
    float makeDryCopy (const float* left, const float* right, int numSamples) noexcept;
    // Values: SteadyValue or SampleValues, as the gain rests or glides.
    template <typename Values>
    float makeDryCopy (const float* left, const float* right, int numSamples, Values gains) noexcept;
    void runInputStageAndLofi (float* left, float* right, int numSamples, bool inputFiltered) noexcept;
    void runPostFilterAndDucker (float* left, float* right, int numSamples, bool postFiltered) noexcept;
    void keepBypassed (const float* left, const float* right, int numSamples) noexcept;
    void crossfadeWithBypassed (float* left, float* right, int numSamples, LinearGlide& processedShare) noexcept;
    void captureDuckerKey (const float* left, const float* right, int numSamples) noexcept;
    void mixWetAndDry (float* left, float* right, int numSamples) noexcept;
    template <typename Values>
    void mixWetAndDry (float* left, float* right, int numSamples, Values gains) noexcept;
    void updateMeters (const float* left, const float* right, int numSamples) noexcept;

    std::unique_ptr<Tavrel_InProc> inputStage;
    std::unique_ptr<Tavrel_DelayModeMainProc> delayStage;
    std::unique_ptr<Tavrel_PostFilterProc> postFilterStage;
    LofiUnit lofi;
    Ducker ducker;
    bool limiterOn = false;
    Limiter2 limiter;
    // The engine's input as the limiter delays the output; bypassed blocks leave through it.
    LookAheadDelay inputLookAhead;
    CrossfadeShares crossfadeShares;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> keyBuffer;
    LinearGlide dryGainRamp;
    LinearGlide wetGainRamp;
    // The values of the piece under way.
    PieceValues dryGains, wetGains;
    // A piece of the input as a bypass passes it, for a crossfade.
    alignas (16) float bypassedLeft[LinearGlide::stepSamples] {};
    alignas (16) float bypassedRight[LinearGlide::stepSamples] {};
    float previousLevelLeft = 0.0f;
    float previousLevelRight = 0.0f;
    bool lofiOn = false;
    bool lofiPost = true;

    ParameterHandover handover;

    // Raised by the message thread (timer, requestMeterUpdate), taken by the audio thread.
    std::atomic<bool> meterUpdateRequested { true };
    // Written by the audio thread, read by the timer on the message thread.
    std::atomic<float> publishedLevelLeft { 0.0f };
    std::atomic<float> publishedLevelRight { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_MainEngine)
};
