#include "plugin/SettingsFile.h"

#include "plugin/FileAccess.h"
#include "plugin/PluginSettingState.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/SettingsFileLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <sys/stat.h>

namespace
{
    // Below the home folder.
    constexpr const char* settingsFolderPath = ".config/VEK-Plugins";
    constexpr const char* settingsFileName = "Tavrel_free.settings";
    constexpr const char* lockFileSuffix = ".lock";

    std::string lockFileName()
    {
        return settingsFileName + std::string (lockFileSuffix);
    }

    constexpr const char* settingsRootTag = "TAVRELFREE";
    constexpr const char* presetLocationKey = "presetLocation";
    constexpr const char* widthKey = "window_width";
    constexpr const char* heightKey = "window_height";

    // When each setting was last changed, as nextStamp gives it: a save leaves a setting changed
    // later, in whatever process, as it is. A file without them reads as changed never.
    constexpr const char* presetLocationStampKey = "presetLocation_changed";
    constexpr const char* windowSizeStampKey = "window_size_changed";

    // A stamp further ahead of this clock than this was written by a clock set wrong: taken for
    // none, so that it cannot keep every later change out.
    constexpr juce::uint64 furthestStampAhead = 60ull * 1000 * 1000;

    // A save writes its temporary file in one go and renames it at once: one left unchanged for
    // this long belongs to a save that was killed (or to one stalled so long that its rename fails
    // and it tries again).
    constexpr std::chrono::minutes leftTemporaryAge { 5 };

    // The settings of this program alone, as the root holds them.
    std::unique_ptr<juce::XmlElement> ownSettings (const juce::XmlElement& root)
    {
        auto own = std::make_unique<juce::XmlElement> (settingsRootTag);

        for (const auto* key : { presetLocationKey, widthKey, heightKey, presetLocationStampKey, windowSizeStampKey })
            if (root.hasAttribute (key))
                own->setAttribute (key, root.getStringAttribute (key));

        return own;
    }

    /** The settings folder and the place the settings file's name leads to, opened by descriptor
        from the home down, through the links the home allows (see FileAccess::Home), once for
        each read or rewrite: whatever is swapped in for a folder meanwhile leads it nowhere else.
    */
    struct Location
    {
        FileAccess::Descriptor folder; // where the lock files are
        FileAccess::Place file;        // where the settings file is read and replaced
    };

    // Nothing, with errno set, when the settings folder cannot be opened (or made, with `make`)
    // or the way to the file leads nowhere. A missing folder on a link's way (ENOENT there) is one
    // only the link's owner can mend.
    std::optional<Location> locate (const juce::File& home, bool make)
    {
        const auto opened = FileAccess::Home::open (home);

        if (! opened.has_value())
            return std::nullopt;

        auto folder = opened->openFolder (settingsFolderPath, make);

        if (! folder.isOpen())
            return std::nullopt;

        auto file = opened->follow (folder.get(), settingsFileName);

        if (! file.has_value())
        {
            if (errno == ENOENT)
                errno = ENOTDIR;

            return std::nullopt;
        }

        return Location { std::move (folder), std::move (*file) };
    }

    // Through a symbolic link to the file it names, where the home's rule follows it; never over
    // a folder, FIFO or device. JUCE writes each character beyond ASCII as a reference, so what
    // was kept of a file the reader took can come out larger than the reader takes: the settings
    // of this program, whose preset folder is always a storable path, are then written alone.
    bool writeSettingsFile (const juce::XmlElement& root, const FileAccess::Place& file, const SettingsFileLock& lock)
    {
        auto text = root.toString (juce::XmlElement::TextFormat());

        if ((size_t) text.getNumBytesAsUTF8() > PluginStateFormat::maxDocumentSize)
            text = ownSettings (root)->toString (juce::XmlElement::TextFormat());

        juce::String failure;
        const auto replacement = FileAccess::Replacement::beginIn (file.folder.get(), file.name, failure);

        // A lock file replaced or removed while this wrote is no lock against whoever locked the
        // new one: what this read may be out of date, so it is not put in place.
        return replacement != nullptr && replacement->write (text.toRawUTF8(), text.getNumBytesAsUTF8(), failure)
               && replacement->finishWriting (failure) && lock.isStillTheLock() && replacement->commit (failure);
    }

    // The preset folder as the file stores it: a path that cannot be stored gives way to the
    // default folder, as in a new file.
    juce::String storablePresetLocation (const juce::String& path)
    {
        const auto storable = PluginStateFormat::storablePath (path);

        if (storable.isNotEmpty() || path.isEmpty())
            return storable;

        return PluginStateFormat::storablePath (PluginSettingState::getDefaultPresetFolder().getFullPathName());
    }

    std::pair<int, int> windowSizeWithinLimits (int width)
    {
        const auto minimumWidth = (int) (PluginSettingState::designWidth * PluginSettingState::minimumScale);
        const auto maximumWidth = (int) (PluginSettingState::designWidth * PluginSettingState::maximumScale);
        const auto clampedWidth = juce::jlimit (minimumWidth, maximumWidth, width);
        const auto aspectRatio = PluginSettingState::designWidth / PluginSettingState::designHeight;
        return { clampedWidth, juce::roundToInt ((float) clampedWidth / aspectRatio) };
    }

    std::unique_ptr<juce::XmlElement> defaultSettings (const SettingsFile::Values& defaults)
    {
        auto root = std::make_unique<juce::XmlElement> (settingsRootTag);
        root->setAttribute (presetLocationKey, storablePresetLocation (PluginSettingState::getDefaultPresetFolder().getFullPathName()));
        root->setAttribute (widthKey, defaults.windowWidth);
        root->setAttribute (heightKey, defaults.windowHeight);
        return root;
    }

    // The settings a document holds, and the document put right where needed.
    struct Interpretation
    {
        SettingsFile::Values values;
        std::unique_ptr<juce::XmlElement> root;
        bool changed = false;
    };

    void setSize (Interpretation& settings, int width, int height)
    {
        for (const auto& [key, value] : { std::make_pair (widthKey, width), std::make_pair (heightKey, height) })
        {
            if (settings.root->getStringAttribute (key) != juce::String (value))
            {
                settings.root->setAttribute (key, value);
                settings.changed = true;
            }
        }
    }

    Interpretation interpret (std::unique_ptr<juce::XmlElement> root, const SettingsFile::Values& defaults)
    {
        Interpretation settings { defaults, std::move (root) };

        if (settings.root == nullptr)
        {
            settings.root = defaultSettings (defaults);
            settings.changed = true;
        }

        // Any rewrite stores the path as this program stores one.
        settings.values.presetLocation = storablePresetLocation (settings.root->getStringAttribute (presetLocationKey));
        settings.root->setAttribute (presetLocationKey, settings.values.presetLocation);

        // Only a positive whole number is a width: anything else ("1e9", "824.5", one beyond int)
        // counts as missing, rather than as the number its first digits or its magnitude suggest.
        const auto width = PluginStateFormat::parseWholeNumber (settings.root->getStringAttribute (widthKey)).value_or (0);

        if (width <= 0)
        {
            setSize (settings, defaults.windowWidth, defaults.windowHeight);
            return settings;
        }

        const auto [limitedWidth, limitedHeight] = windowSizeWithinLimits (width);

        if (limitedWidth != defaults.windowWidth)
        {
            settings.values.windowWidth = limitedWidth;
            settings.values.windowHeight = limitedHeight;
            setSize (settings, limitedWidth, limitedHeight);
        }

        return settings;
    }

    juce::uint64 microsecondsSince1970() noexcept
    {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        return (juce::uint64) std::chrono::duration_cast<std::chrono::microseconds> (sinceEpoch).count();
    }

    // The stamp the root holds under the key, 0 for none.
    juce::uint64 storedStamp (const juce::XmlElement& root, const char* key)
    {
        const auto text = root.getStringAttribute (key).trim();

        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 18)
            return 0;

        const auto stamp = (juce::uint64) text.getLargeIntValue();
        return stamp > microsecondsSince1970() + furthestStampAhead ? 0 : stamp;
    }

    SettingsFile::Change storedChange (const juce::XmlElement& root, const SettingsFile::Values& values)
    {
        return { values, storedStamp (root, presetLocationStampKey), storedStamp (root, windowSizeStampKey) };
    }

    // Whether a change with this stamp is to be written over a setting the file holds from a
    // change with that one.
    bool isLater (juce::uint64 stamp, juce::uint64 stored) noexcept
    {
        return stamp != 0 && stamp > stored;
    }

    void setStamp (juce::XmlElement& root, const char* key, juce::uint64 stamp)
    {
        if (stamp != 0)
            root.setAttribute (key, juce::String (stamp));
    }

    // What the file holds, and what became of the read.
    struct Document
    {
        enum class Kind
        {
            settings,    // a document, whose values may still need putting right
            missing,
            notSettings, // read whole, and not a document: garbage, empty, too large
            failed,      // not read, for a reason that may pass by itself
            untouchable  // not read until someone acts, or not a regular file: left as it is
        };

        Kind kind;
        std::unique_ptr<juce::XmlElement> root;
    };

    // What the file holds, or why nothing was read: the failure of a read, or of the way to the
    // file (whose errno, ENOENT for a missing folder, is that of the read that did not happen).
    Document readDocument (const std::optional<Location>& location)
    {
        using Failure = FileAccess::ReadFailure;
        const auto reading = location.has_value()
                                 ? FileAccess::readRegular (location->file.folder.get(), location->file.name, PluginStateFormat::maxDocumentSize)
                                 : FileAccess::Reading { std::nullopt, FileAccess::readFailureOf (errno), {} };

        switch (reading.failure)
        {
            case Failure::none: break;
            case Failure::missing: return { Document::Kind::missing, nullptr };
            case Failure::tooLarge: return { Document::Kind::notSettings, nullptr };
            case Failure::passing: return { Document::Kind::failed, nullptr };
            case Failure::notARegularFile:
            case Failure::lasting: return { Document::Kind::untouchable, nullptr };
        }

        auto root = PluginStateFormat::parseXml (reading.contents->getData(), reading.contents->getSize());
        const auto kind = root != nullptr ? Document::Kind::settings : Document::Kind::notSettings;
        return { kind, std::move (root) };
    }

    // What to do after a failure with errno set: try again, or wait for the user's next change.
    SettingsFile::Outcome failureOutcome (int errorNumber) noexcept
    {
        return FileAccess::waitsForTheUser (errorNumber) ? SettingsFile::Outcome::needsTheUser : SettingsFile::Outcome::failed;
    }

    // Nothing may be written without the lock held.
    std::optional<SettingsFile::Outcome> lockFailure (const SettingsFileLock& lock) noexcept
    {
        switch (lock.outcome())
        {
            case SettingsFileLock::Outcome::held: return std::nullopt;
            case SettingsFileLock::Outcome::busy: return SettingsFile::Outcome::failed;
            case SettingsFileLock::Outcome::needsTheUser: return SettingsFile::Outcome::needsTheUser;
        }

        return SettingsFile::Outcome::failed;
    }

    // Nothing may be written over a document that could not be read.
    std::optional<SettingsFile::Outcome> readFailure (const Document& document) noexcept
    {
        if (document.kind == Document::Kind::failed)
            return SettingsFile::Outcome::failed;

        if (document.kind == Document::Kind::untouchable)
            return SettingsFile::Outcome::needsTheUser;

        return std::nullopt;
    }

    SettingsFile::Outcome write (const juce::XmlElement& root, const Location& location, const SettingsFileLock& lock)
    {
        if (writeSettingsFile (root, location.file, lock))
            return SettingsFile::Outcome::written;

        const auto waits = FileAccess::whyReplacingWaitsForTheUser (location.file.folder.get(), location.file.name).has_value();
        return waits ? SettingsFile::Outcome::needsTheUser : SettingsFile::Outcome::failed;
    }
}

juce::File SettingsFile::inHome (const juce::File& home)
{
    return home.getChildFile (settingsFolderPath).getChildFile (settingsFileName);
}

juce::File SettingsFile::lockFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + lockFileSuffix);
}

bool SettingsFile::createFolder (const juce::File& home)
{
    const auto opened = FileAccess::Home::open (home);
    return opened.has_value() && opened->openFolder (settingsFolderPath, true).isOpen();
}

void SettingsFile::Change::add (const Change& other)
{
    if (other.presetLocationStamp > presetLocationStamp)
    {
        values.presetLocation = other.values.presetLocation;
        presetLocationStamp = other.presetLocationStamp;
    }

    if (other.windowSizeStamp > windowSizeStamp)
    {
        values.windowWidth = other.values.windowWidth;
        values.windowHeight = other.values.windowHeight;
        windowSizeStamp = other.windowSizeStamp;
    }
}

SettingsFile::Reading SettingsFile::read (const juce::File& home, const Values& defaults)
{
    auto document = readDocument (locate (home, false));
    const auto kind = document.kind;

    // Only what was read, or is missing, may be put right; what could not be read stays as it is.
    if (kind == Document::Kind::failed || kind == Document::Kind::untouchable)
        return { defaults, false, Change { defaults }, kind == Document::Kind::failed };

    auto settings = interpret (std::move (document.root), defaults);
    return { settings.values, settings.changed, storedChange (*settings.root, settings.values), false };
}

SettingsFile::Outcome SettingsFile::repair (const juce::File& home, const Values& defaults, const std::function<bool()>& giveUp)
{
    const auto location = locate (home, true);

    if (! location.has_value())
        return failureOutcome (errno);

    const SettingsFileLock lock (location->folder.get(), lockFileName(), giveUp);

    if (const auto failure = lockFailure (lock))
        return *failure;

    auto document = readDocument (location);

    if (const auto failure = readFailure (document))
        return *failure;

    const auto settings = interpret (std::move (document.root), defaults);
    return settings.changed ? write (*settings.root, *location, lock) : Outcome::written;
}

// Only what the instance changed goes into the file as it is now, so a setting that another
// instance saved meanwhile stays. A file gone missing, or that holds no settings, is written from
// the values alone, so nothing the user chose is replaced by a default. A file that could not be
// read is not written: the save is tried again, or waits for the user.
SettingsFile::Outcome SettingsFile::save (const juce::File& home, const Change& change, const std::function<bool()>& giveUp)
{
    const auto location = locate (home, true);

    if (! location.has_value())
        return failureOutcome (errno);

    const SettingsFileLock lock (location->folder.get(), lockFileName(), giveUp);

    if (const auto failure = lockFailure (lock))
        return *failure;

    FileAccess::removeLeftTemporaries (location->file.folder.get(), location->file.name, leftTemporaryAge);

    auto document = readDocument (location);

    if (const auto failure = readFailure (document))
        return *failure;

    auto& root = document.root;
    const auto writeAll = root == nullptr;
    const auto writeLocation = writeAll || isLater (change.presetLocationStamp, storedStamp (*root, presetLocationStampKey));
    const auto writeSize = writeAll || isLater (change.windowSizeStamp, storedStamp (*root, windowSizeStampKey));

    if (! writeLocation && ! writeSize)
        return Outcome::written;

    if (writeAll)
        root = std::make_unique<juce::XmlElement> (settingsRootTag);

    if (writeLocation)
    {
        root->setAttribute (presetLocationKey, storablePresetLocation (change.values.presetLocation));
        setStamp (*root, presetLocationStampKey, change.presetLocationStamp);
    }

    if (writeSize)
    {
        root->setAttribute (widthKey, change.values.windowWidth);
        root->setAttribute (heightKey, change.values.windowHeight);
        setStamp (*root, windowSizeStampKey, change.windowSizeStamp);
    }

    return write (*root, *location, lock);
}

juce::uint64 SettingsFile::nextStamp() noexcept
{
    static std::atomic<juce::uint64> last { 0 };
    auto previous = last.load();
    juce::uint64 next;

    do
        next = std::max (microsecondsSince1970(), previous + 1);
    while (! last.compare_exchange_weak (previous, next));

    return next;
}
