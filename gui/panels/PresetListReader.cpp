#include "gui/panels/PresetListReader.h"

PresetListReader::PresetListReader()
    : juce::Thread ("Tavrel_free preset list")
{
}

PresetListReader::~PresetListReader()
{
    // A walk looks after every entry whether to end, so the thread ends within one entry's time.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
    cancelPendingUpdate();
}

void PresetListReader::request (const juce::String& folder, Answer answer)
{
    {
        const juce::ScopedLock locked (lock);
        requests.push_back ({ folder, std::move (answer), nextNumber++, nullptr });
    }

    if (! isThreadRunning())
        startThread();

    notify();
}

std::shared_ptr<const PresetList> PresetListReader::lastListOf (const juce::String& folder) const
{
    const juce::ScopedLock locked (lock);
    return lastList != nullptr && lastList->folder == folder ? lastList : nullptr;
}

bool PresetListReader::isAnswering() const
{
    const juce::ScopedLock locked (lock);
    return ! requests.empty();
}

void PresetListReader::run()
{
    while (! threadShouldExit())
        if (! readNext())
            wait (-1);
}

bool PresetListReader::readNext()
{
    juce::String folder;
    juce::uint64 before = 0;

    {
        const juce::ScopedLock locked (lock);
        const auto waiting = std::find_if (requests.begin(), requests.end(), [] (const Request& r) { return r.list == nullptr; });

        if (waiting == requests.end())
            return false;

        folder = waiting->folder;
        before = nextNumber;
    }

    // Every request for the folder made before the folder was looked at gets this list.
    const auto list = listOf (folder);

    if (list == nullptr)
        return false;

    {
        const juce::ScopedLock locked (lock);
        lastList = list;

        for (auto& r : requests)
            if (r.list == nullptr && r.number < before && r.folder == folder)
                r.list = list;
    }

    triggerAsyncUpdate();
    return true;
}

std::shared_ptr<const PresetList> PresetListReader::listOf (const juce::String& folder)
{
    const auto last = lastListOf (folder);

    if (last != nullptr && last->isUnchanged())
        return last;

    return PresetList::read (folder, [this] { return threadShouldExit(); });
}

void PresetListReader::handleAsyncUpdate()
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
