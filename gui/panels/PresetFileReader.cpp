#include "gui/panels/PresetFileReader.h"

#include "plugin/PluginStateFormat.h"

#include <juce_events/juce_events.h>

#include <utility>

struct PresetFileReader::Shared : public std::enable_shared_from_this<Shared>
{
    // On a reading thread.
    void read (const juce::File& file, juce::uint64 number)
    {
        auto preset = std::make_shared<Preset>();
        preset->file = file;
        preset->state = PluginStateFormat::parseXmlFile (file, preset->failure);
        post (number, preset);
    }

    // Any thread. Posted under the lock, so that nothing is posted once a later request or the
    // close came.
    void post (juce::uint64 number, const std::shared_ptr<Preset>& preset)
    {
        const juce::ScopedLock locked (lock);

        if (! closed && number == latest)
            juce::MessageManager::callAsync ([self = shared_from_this(), number, preset] { self->answer (number, *preset); });
    }

    // On the message thread.
    void answer (juce::uint64 number, const Preset& preset)
    {
        Answer answering;

        {
            const juce::ScopedLock locked (lock);

            if (closed || number != latest)
                return;

            answering = std::exchange (pending, nullptr);
        }

        answering (preset);
    }

    // Guards the members below: the message thread requests, answers and closes; the reading
    // threads look at the number and the close. The answer is the message thread's alone.
    juce::CriticalSection lock;
    juce::uint64 latest = 0;
    Answer pending;
    bool closed = false;
};

PresetFileReader::PresetFileReader()
    : shared (std::make_shared<Shared>())
{
}

PresetFileReader::~PresetFileReader()
{
    const juce::ScopedLock locked (shared->lock);
    shared->closed = true;
    shared->pending = nullptr;
}

void PresetFileReader::read (const juce::File& file, Answer answer)
{
    juce::uint64 number = 0;

    {
        // The answer of a request still waiting goes: that request is dropped.
        const juce::ScopedLock locked (shared->lock);
        number = ++shared->latest;
        shared->pending = std::move (answer);
    }

    if (! thread.start ("Tavrel presets", [reading = shared, file, number] { reading->read (file, number); }))
        shared->post (number, std::make_shared<Preset> (Preset { file, nullptr, "no thread could be started to read it" }));
}

bool PresetFileReader::isReading() const
{
    const juce::ScopedLock locked (shared->lock);
    return shared->pending != nullptr;
}
