#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>

/** Ends the renderer cleanly when it is interrupted (SIGINT, SIGTERM, SIGHUP): the temporary files
    of unfinished outputs are removed, earlier outputs stay as they were, and the program ends by
    the same signal, so its status is non-zero. Its message names each output as it then is:
    replaced (or written, when new), left as it was, removed (a new one, unfinished), or, for one
    written into, cut short.

    The signals are blocked in every thread but one of their own, which waits for them; the clean-up
    therefore runs as ordinary code rather than in a signal handler, and works wherever the render
    is, also while it waits on a pipe or a slow file. An output being put in place is waited for,
    however long the file system takes, so that the message tells what came of it. A signal that
    was ignored when the program started (as under nohup) stays ignored.
*/
namespace RenderInterruption
{
    // Call first in main, before any other thread starts: threads inherit the blocked signals.
    // False, with `error` set and the signals as they were, when the thread that waits for them
    // cannot start (at the user's limit of threads): the program must then end before it writes.
    bool install (juce::String& error);

    // Call where the program would end by itself: once an interruption is under way, the program
    // ends by its signal instead, when the message has told what became of the outputs.
    void waitIfInterrupted();

    // Held while a temporary file is made, put in place or removed, so that an interruption finds
    // each output in a known state; held across the final renames, so they happen together.
    using Hold = std::unique_lock<std::recursive_timed_mutex>;
    Hold hold();

    // The outputs an interruption tells of, by the names the user gave; each returns the number
    // by which the calls below refer to the output. Call these while holding.

    // An output written to a temporary file, which an interruption removes by its name in the
    // folder's descriptor, wherever the folder has moved. `replacing`: a file was there before.
    int addReplacement (const juce::String& named, int folder, const std::string& temporaryName, bool replacing);

    // An output written into as it is (a pipe, a device, a descriptor the program was given).
    int addStream (const juce::String& named);

    // The output is complete: put in place, or written whole.
    void completed (int output);

    // The output's temporary file is gone, removed by the program itself.
    void abandoned (int output);
}
