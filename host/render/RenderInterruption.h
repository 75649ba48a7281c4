#pragma once

#include <mutex>
#include <string>

/** Ends the renderer cleanly when it is interrupted (SIGINT, SIGTERM, SIGHUP): the temporary files
    of unfinished outputs are removed, earlier outputs stay as they were, and the program ends by
    the same signal, so its status is non-zero.

    The signals are blocked in every thread but one of their own, which waits for them; the clean-up
    therefore runs as ordinary code rather than in a signal handler, and works wherever the render
    is, also while it waits on a pipe or a slow file. A signal that was ignored when the program
    started (as under nohup) stays ignored.
*/
namespace RenderInterruption
{
    // Call first in main, before any other thread starts: threads inherit the blocked signals.
    void install();

    // Held while a temporary file is made, put in place or removed, so that an interruption finds
    // each one either listed or gone; held across the final renames, so they happen together.
    using Hold = std::unique_lock<std::recursive_timed_mutex>;
    Hold hold();

    // The temporary files to remove on an interruption; call while holding.
    void addTemporary (const std::string& path);
    void removeTemporary (const std::string& path);
}
