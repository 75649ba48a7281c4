#include "gui/panels/PresetListReader.h"

#include "gui/panels/PresetFiles.h"
#include "plugin/PluginSettingState.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace
{
    // An empty list of the folder, which reads as changed, so that the next request looks again.
    std::shared_ptr<const PresetList> nothingListedIn (const juce::String& folder)
    {
        auto list = std::make_shared<PresetList>();
        list->folder = folder;
        return list;
    }
}

struct PresetListReader::Shared : public std::enable_shared_from_this<Shared>
{
    struct Request
    {
        juce::String folder;
        Answer answer;
        juce::uint64 number;
        bool isDefaultFolder;
        std::shared_ptr<const PresetList> list; // set by the reading thread
    };

    // The reading thread: lists for the waiting requests, until none is left or the reader is gone.
    static void read (const std::shared_ptr<Shared>& self)
    {
        while (self->readNext())
        {
        }
    }

    bool readNext();
    std::shared_ptr<const PresetList> lastListOf (const juce::String& folder) const;
    void answer();

    // Guards the members below: the message thread adds requests, takes the answered ones and
    // closes; the reading thread fills in their lists and replaces the last list.
    juce::CriticalSection lock;
    std::vector<Request> requests;
    juce::uint64 nextNumber = 0;
    std::shared_ptr<const PresetList> lastList;
    bool reading = false; // a thread reads, or is about to

    // Set by the message thread when the reader goes; a walk under way looks at it after every
    // entry.
    std::atomic<bool> closed { false };
};

bool PresetListReader::Shared::readNext()
{
    juce::String folder;
    juce::uint64 before = 0;
    auto makeDefault = false;

    {
        const juce::ScopedLock locked (lock);
        const auto waiting = std::find_if (requests.begin(), requests.end(), [] (const Request& r) { return r.list == nullptr; });

        if (closed || waiting == requests.end())
        {
            reading = false;
            return false;
        }

        folder = waiting->folder;
        before = nextNumber;
        makeDefault = std::any_of (waiting, requests.end(), [&folder] (const Request& r) {
            return r.list == nullptr && r.isDefaultFolder && r.folder == folder;
        });
    }

    // The default folder is reached from the home as the settings are: where that way is barred
    // (for a process of root's, a link another user made or moved there), nothing is read
    // through it and the folder lists nothing.
    const auto reachable = ! makeDefault || PluginSettingState::makeDefaultPresetFolder();

    // Every request for the folder made before the folder was looked at gets this list.
    const auto last = lastListOf (folder);
    const auto list = ! reachable ? nothingListedIn (folder)
                      : last != nullptr && last->isUnchanged() ? last
                                                               : PresetList::read (folder, [this] { return closed.load(); });

    const juce::ScopedLock locked (lock);

    if (list != nullptr && ! closed)
    {
        lastList = list;

        for (auto& r : requests)
            if (r.list == nullptr && r.number < before && r.folder == folder)
                r.list = list;

        // Posted under the lock, so that nothing is posted once the reader is gone.
        juce::MessageManager::callAsync ([self = shared_from_this()] { self->answer(); });
    }

    return true;
}

std::shared_ptr<const PresetList> PresetListReader::Shared::lastListOf (const juce::String& folder) const
{
    const juce::ScopedLock locked (lock);
    return lastList != nullptr && lastList->folder == folder ? lastList : nullptr;
}

void PresetListReader::Shared::answer()
{
    std::vector<Request> answered;

    {
        // In the order the requests came: an answered request waits for those before it.
        const juce::ScopedLock locked (lock);
        const auto firstWaiting = std::find_if (requests.begin(), requests.end(), [] (const Request& r) { return r.list == nullptr; });
        answered.assign (std::make_move_iterator (requests.begin()), std::make_move_iterator (firstWaiting));
        requests.erase (requests.begin(), firstWaiting);
    }

    for (const auto& r : answered)
        r.answer (r.list);
}

//==============================================================================
PresetListReader::PresetListReader()
    : shared (std::make_shared<Shared>())
{
}

PresetListReader::~PresetListReader()
{
    std::vector<Shared::Request> dropped;

    const juce::ScopedLock locked (shared->lock);
    shared->closed = true;
    std::swap (dropped, shared->requests);
}

void PresetListReader::request (const juce::String& folder, Answer answer, bool isDefaultFolder)
{
    auto start = false;

    {
        const juce::ScopedLock locked (shared->lock);
        shared->requests.push_back ({ folder, std::move (answer), shared->nextNumber++, isDefaultFolder, nullptr });
        start = ! std::exchange (shared->reading, true);
    }

    // Without a thread, the request waits for the next one to start it.
    if (start && ! thread.start ("Tavrel presets", [reading = shared] { Shared::read (reading); }))
    {
        const juce::ScopedLock locked (shared->lock);
        shared->reading = false;
    }
}

std::shared_ptr<const PresetList> PresetListReader::lastListOf (const juce::String& folder) const
{
    return shared->lastListOf (folder);
}

bool PresetListReader::isAnswering() const
{
    const juce::ScopedLock locked (shared->lock);
    return ! shared->requests.empty();
}
