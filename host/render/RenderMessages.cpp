/*
 * Chooses the stream for each kind of renderer message so that none is written into a stream that
 * is itself an output. It works from two flags saying which standard streams are outputs, plus a
 * third saying outputs have started opening, which lets early errors stay on the standard error.
 * The flags are atomics so the signal thread can pick a stream too.
 */
#include "RenderMessages.h"

#include <atomic>
#include <iostream>

namespace RenderMessages
{
    namespace
    {
        // Never destroyed: the signal thread may write to it while the program exits.
        std::ostream& nowhere()
        {
            // A stream with no buffer has its badbit set, so everything written to it is dropped.
            static auto* stream = new std::ostream (nullptr);
            return *stream;
        }

        // Set by the main thread; the signal thread reads them too.
        std::atomic<bool> standardOutputTaken { false };
        std::atomic<bool> standardErrorTaken { false };
        std::atomic<bool> outputsOpened { false };

        std::ostream& firstFree (std::ostream& own, bool ownTaken, std::ostream& other, bool otherTaken)
        {
            return ! ownTaken ? own : ! otherTaken ? other : nowhere();
        }
    }

    void keepOutOf (bool standardOutputIsAnOutput, bool standardErrorIsAnOutput)
    {
        standardOutputTaken = standardOutputIsAnOutput;
        standardErrorTaken = standardErrorIsAnOutput;
    }

    void outputsOpening()
    {
        outputsOpened = true;
    }

    std::ostream& warnings()
    {
        return firstFree (std::cerr, standardErrorTaken, std::cout, standardOutputTaken);
    }

    std::ostream& errors()
    {
        auto& stream = warnings();
        // With both standard streams taken, warnings() gives nowhere(); an error is still sent to
        // std::cerr until outputsOpening() has been called, and is dropped after that.
        return &stream == &nowhere() && ! outputsOpened ? std::cerr : stream;
    }

    std::ostream& summary()
    {
        return firstFree (std::cout, standardOutputTaken, std::cerr, standardErrorTaken);
    }
}
