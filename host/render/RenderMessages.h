#pragma once

#include <ostream>

/** Where the renderer's messages go, never inside an output. Warnings, errors and the message of
    an interruption go to the standard error, the summary to the standard output; each goes to the
    other stream when its own is written into as an output (--out /dev/stderr, or --out /dev/stdout
    with both streams one file), and nowhere when both are. Only an error before any output is
    opened still goes to the standard error then: it is all that stream will hold.
*/
namespace RenderMessages
{
    // Call once the outputs are known, before anything is said about them; until then the
    // streams are the usual ones.
    void keepOutOf (bool standardOutputIsAnOutput, bool standardErrorIsAnOutput);

    // Call before the first output is opened.
    void outputsOpening();

    std::ostream& warnings();

    // Errors and the message of an interruption, from any thread.
    std::ostream& errors();

    // The summary of a finished render.
    std::ostream& summary();
}
