#pragma once

#include "engine/LinearGlide.h"
#include "engine/LookAheadDelay.h"

/** The shares of a crossfade between the processed and the bypassed sound, piece by piece: for
    each sample the processed share s, from the fade's glide, and the bypassed share 1 - s.

    While the limiter is on, both sounds leave one look-ahead late, and so do the shares: the
    crossover moves with the look-ahead and lies on the same input samples as with the limiter
    off, so neither sound steps at either end of the fade. Samples that went in before the fade
    began keep the share the sound had then (rest). A fade is over once its glide has arrived
    and the glide's last move has come out.
*/
class CrossfadeShares
{
public:
    // Makes room for the longest delay it will be given, in preparation.
    void reserve (int samples) { line.reserve (samples); }

    // The look-ahead while the limiter is on, 0 while it is off; within what was reserved.
    void setDelay (int samples) noexcept { line.setDelay (samples); }

    // No fade runs: the sound passes processed (share 1) or bypassed (share 0).
    void rest (float share) noexcept;

    // The shares of the next numSamples samples, at most LinearGlide::stepSamples; the glide
    // moves on past them.
    void take (LinearGlide& processedShare, int numSamples) noexcept;
    SampleValues processed() const noexcept { return processedShares.samples(); }
    SampleValues bypassed() const noexcept { return bypassedShares.samples(); }

    bool isMoving (const LinearGlide& processedShare) const noexcept
    {
        return processedShare.isMoving() || samplesToArrive > 0;
    }

private:
    void delayShares (int numSamples) noexcept;

    // Processed shares on the left, bypassed ones on the right.
    LookAheadDelay line;
    PieceValues processedShares, bypassedShares;
    float restingShare = 1.0f;
    bool fading = false;
    // Samples since the fade began, counted up to the delay.
    int samplesIntoFade = 0;
    // Samples until the shares that went in last have come out.
    int samplesToArrive = 0;
};
