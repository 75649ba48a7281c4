// Values a host writes into the parameters, NaN, infinities and extremes among them, with the
// editor open. An input is a run of steps, each a byte naming what the host does next:
//   write (parameter byte, value) along one of five ways a host's value reaches a parameter;
//   read a value's text (parameter byte, value);
//   process a short block;
//   run the message loop.
// A value is one byte naming one of the special values below, or that byte past them and the four
// bytes of a float.

#include "FuzzSupport.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;

    float fromBits (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    const float specialValues[] = {
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::signaling_NaN(),
        fromBits (0x7fc12345),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        0.0f, -0.0f, 0.5f, 1.0f, 2.0f, -1.0f, 5.0f,
        1.0f + std::numeric_limits<float>::epsilon(),
        -std::numeric_limits<float>::epsilon(),
    };

    constexpr auto numSpecialValues = (std::uint8_t) std::size (specialValues);

    class InputReader
    {
    public:
        InputReader (const std::uint8_t* dataIn, size_t sizeIn) : data (dataIn), size (sizeIn) {}

        bool atEnd() const noexcept { return position >= size; }

        std::uint8_t byte() noexcept { return atEnd() ? 0 : data[position++]; }

        float value() noexcept
        {
            const auto selector = byte();

            if (selector < numSpecialValues)
                return specialValues[selector];

            std::uint32_t bits = 0;

            for (int i = 0; i < 4; ++i)
                bits = (bits << 8) | byte();

            return fromBits (bits);
        }

    private:
        const std::uint8_t* data;
        size_t size;
        size_t position = 0;
    };

    // A thread of the host's, kept for the whole run (a new thread per write would cost more than
    // the write), that does one thing at a time while the caller waits.
    class HostThread
    {
    public:
        HostThread() : thread ([this] { run(); }) {}

        void call (std::function<void()> work)
        {
            std::unique_lock<std::mutex> lock (mutex);
            pending = std::move (work);
            changed.notify_all();
            changed.wait (lock, [this] { return pending == nullptr; });
        }

    private:
        void run()
        {
            std::unique_lock<std::mutex> lock (mutex);

            for (;;)
            {
                changed.wait (lock, [this] { return pending != nullptr; });
                pending();
                pending = nullptr;
                changed.notify_all();
            }
        }

        std::mutex mutex;
        std::condition_variable changed;
        std::function<void()> pending;
        std::thread thread;
    };

    HostThread& hostThread()
    {
        static auto* const instance = new HostThread();
        return *instance;
    }

    enum Step : std::uint8_t
    {
        writeNotifyingHost,  // JUCE's VST3 wrapper, from the host's automation or controller
        writeInGesture,      // the same inside a host's gesture
        writeFromHostThread, // the same from a thread of the host's
        writePlainValue,     // JUCE's LV2 wrapper: a plain value, through the parameter's range
        writeThenNotify,     // a host that stores the value and tells the listeners itself
        readText,            // a host showing a value as text
        processBlock,
        runMessageLoop,
        numSteps
    };

    void write (Step step, juce::RangedAudioParameter& parameter, float value)
    {
        switch (step)
        {
            case writeNotifyingHost:
                parameter.setValueNotifyingHost (value);
                break;

            case writeInGesture:
                parameter.beginChangeGesture();
                parameter.setValueNotifyingHost (value);
                parameter.endChangeGesture();
                break;

            case writeFromHostThread:
                hostThread().call ([&] { parameter.setValueNotifyingHost (value); });
                break;

            case writePlainValue:
                if (const auto normalised = parameter.convertTo0to1 (value); normalised != parameter.getValue())
                    parameter.setValueNotifyingHost (normalised);
                break;

            case writeThenNotify:
                static_cast<juce::AudioProcessorParameter&> (parameter).setValue (value);
                parameter.sendValueChangedMessageToListeners (value);
                break;

            default:
                break;
        }
    }

    // Where assertions are logged, as in this build, JUCE reports every NaN it normalises, before
    // the parameter's range sees it: this target's very input, so those reports are left out.
    class LoggerWithoutNaNReports : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (! message.endsWith ("juce_NormalisableRange.h:253"))
                std::cerr << message << std::endl;
        }
    };

    void processBlockOfNoise (Tavrel_freeAudioProcessor& processor, juce::Random& random)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    juce::Logger::setCurrentLogger (new LoggerWithoutNaNReports());

    // The editor stays open for the whole run, as the processor lives.
    auto& processor = FuzzSupport::processor();
    processor.prepareToPlay (sampleRate, blockSize);
    FuzzSupport::require (processor.createEditorIfNeeded() != nullptr, "no editor");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& processor = FuzzSupport::processor();
    const auto parameters = processor.getParameters();
    juce::Random random (1);
    InputReader input (data, size);

    while (! input.atEnd())
    {
        const auto step = (Step) (input.byte() % numSteps);

        if (step == processBlock)
        {
            processBlockOfNoise (processor, random);
            continue;
        }

        if (step == runMessageLoop)
        {
            FuzzSupport::dispatchPendingMessages();
            continue;
        }

        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[input.byte() % parameters.size()]);
        const auto value = input.value();

        if (step == readText)
            FuzzSupport::require (parameter.getText (value, 0).isNotEmpty(), "a value without text");
        else
            write (step, parameter, value);
    }

    // A message loop that never returns fails as libFuzzer's time-out.
    FuzzSupport::dispatchPendingMessages();
    FuzzSupport::checkProcessor (processor);
    return 0;
}
