#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The work on the settings file, ~/.config/VEK-Plugins/Tavrel_free.settings, which every
    instance shares. Each function may wait as long as the user's folders take to answer (a
    stalled network share: for ever), so none is called on the message thread; each touches
    nothing but its arguments.

    Only a regular file is read or written (a symbolic link is written through); anything else at
    the path is left alone. The start-up read needs no lock, since the file is only ever replaced
    whole; what rewrites it holds SettingsFileLock while it reads and writes again. The folder is
    created when a rewrite needs it, inside the home folder only.

    Each read and rewrite opens its way from the home down by descriptor, once (see
    FileAccess::Home): a process that is root, or of another user than the home's owner,
    follows there only links that no other user can have put or moved where they stand, and
    where another stands in the way it reads, repairs and writes nothing, the save waiting for
    the user. What such a process makes there (folders, the file, its lock files and temporary
    files) gets the owner and group of the folder it is made in.
*/
struct SettingsFile
{
    struct Values
    {
        juce::String presetLocation;
        int windowWidth = 0;
        int windowHeight = 0;

        bool operator== (const Values& other) const noexcept
        {
            return presetLocation == other.presetLocation && windowWidth == other.windowWidth && windowHeight == other.windowHeight;
        }
    };

    /** A save: every setting of an instance as it is, and, for each setting the instance changed,
        the stamp of that change (0 for a setting it did not change). Stamps come from nextStamp:
        the time of the change, so a later change, in this process or another, has a larger one.
    */
    struct Change
    {
        Values values;
        juce::uint64 presetLocationStamp = 0;
        juce::uint64 windowSizeStamp = 0;

        bool changesAnything() const noexcept { return presetLocationStamp != 0 || windowSizeStamp != 0; }

        // Takes each setting that the other changed later than this one.
        void add (const Change& other);
    };

    // The file in the given home folder. Only the path: nothing is looked at.
    static juce::File inHome (const juce::File& home);

    // The file beside the settings file that SettingsFileLock locks.
    static juce::File lockFileFor (const juce::File& settingsFile);

    // Creates the settings file's folder when missing, as a rewrite does; false, with errno set,
    // when it cannot be, or when the home folder itself does not exist.
    static bool createFolder (const juce::File& home);

    struct Reading
    {
        Values values;      // the defaults, where the file has nothing usable
        bool needsRepair;   // the file is missing, holds no settings, or a size out of limits
        Change stored;      // the values with the stamps the file holds for them
        bool failed;        // the file could not be read, for a reason that may pass by itself
    };

    // The settings as the file holds them, put right where needed: a missing, unreadable or
    // malformed file gives the defaults, a stored window size is brought within the editor's
    // limits and onto its aspect ratio, a preset folder that cannot be stored reads as the
    // default folder (see PluginStateFormat::storablePath). Only a file that is missing, or was
    // read whole, needs repair: one that could not be read is left as it is.
    static Reading read (const juce::File& home, const Values& defaults);

    enum class Outcome
    {
        written,     // the file holds the change, or a later one of each setting it changed
        failed,      // to be tried again: the lock was taken or giveUp said to stop waiting for
                     // it, or the disk failed for a passing reason (a read included)
        needsTheUser // cannot succeed until someone acts: the file or its folder is read-only or
                     // unreadable, something other than a regular file is at its path, a link
                     // not followed stands in the way, the home is missing
    };

    // Under the lock, reads the file again and writes it back put right, if it still needs that:
    // `written` when the file is right. A file that cannot be read is not written.
    static Outcome repair (const juce::File& home, const Values& defaults, const std::function<bool()>& giveUp);

    // Writes the changed settings into the file as it is now, each with its stamp, keeping
    // everything else the file holds unless it would then be too large to read; a missing file,
    // or one that holds no settings, is written afresh from the values, and one that could not
    // be read is not written. A setting the file holds from a change
    // made later than this one (its stamp is larger) stays. Also removes the temporary files that
    // saves killed while writing left behind.
    static Outcome save (const juce::File& home, const Change& change, const std::function<bool()>& giveUp);

    // The time now, in microseconds since 1970, and later than any stamp given before in this
    // process. Any thread.
    static juce::uint64 nextStamp() noexcept;
};
