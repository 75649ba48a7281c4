#include "RenderToolSupport.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>

using RenderToolSupport::contentsOf;
using RenderToolSupport::GivenDescriptor;
using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;

namespace
{
    // Whether the bytes hold the text anywhere, zero bytes before it or not.
    bool holds (const juce::MemoryBlock& bytes, const std::string& text)
    {
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto* end = begin + bytes.getSize();
        return std::search (begin, end, text.begin(), text.end()) != end;
    }

    bool beginsWith (const juce::MemoryBlock& bytes, const std::string& text)
    {
        return bytes.getSize() >= text.size() && std::equal (text.begin(), text.end(), static_cast<const char*> (bytes.getData()));
    }

    juce::MemoryBlock joinedBlocks (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
    {
        auto both = first;
        both.append (second.getData(), second.getSize());
        return both;
    }

    // What the renderer may be given as an open descriptor, and what arrived there.
    class Receiver
    {
    public:
        enum class Kind
        {
            pipe,
            socket,
            appendedFile
        };

        Receiver (Kind kindIn, const juce::File& fileIn, const juce::MemoryBlock& earlierIn)
            : kind (kindIn), file (fileIn), earlier (earlierIn)
        {
            int ends[2] = { -1, -1 };

            if (kind == Kind::appendedFile)
            {
                file.replaceWithData (earlier.getData(), earlier.getSize());
                ends[1] = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);
            }
            else if (kind == Kind::pipe)
                EXPECT_EQ (pipe2 (ends, O_CLOEXEC), 0);
            else
                EXPECT_EQ (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);

            readEnd = ends[0];
            writeEnd = ends[1];
            EXPECT_GE (writeEnd, 0);

            // Blocking reads until every writer has closed its end: a render that hangs is
            // killed by the run's own time limit, which closes its end.
            if (readEnd >= 0)
                reader = std::thread ([this]
                {
                    char buffer[65536];

                    for (ssize_t got; (got = read (readEnd, buffer, sizeof (buffer))) > 0;)
                        received.append (buffer, (size_t) got);
                });
        }

        ~Receiver()
        {
            closeWriteEnd();

            if (reader.joinable())
                reader.join();

            if (readEnd >= 0)
                close (readEnd);
        }

        int getWriteEnd() const noexcept { return writeEnd; }

        // Once the render has started: the renderer then holds the only write end.
        void closeWriteEnd()
        {
            if (writeEnd >= 0)
                close (writeEnd);

            writeEnd = -1;
        }

        // Everything there once the render has ended.
        juce::MemoryBlock take()
        {
            closeWriteEnd();

            if (reader.joinable())
                reader.join();

            return kind == Kind::appendedFile ? contentsOf (file) : received;
        }

        juce::MemoryBlock expected (const juce::MemoryBlock& written) const
        {
            return kind == Kind::appendedFile ? joinedBlocks (earlier, written) : written;
        }

    private:
        Kind kind;
        juce::File file;
        juce::MemoryBlock earlier;
        int readEnd = -1, writeEnd = -1;
        juce::MemoryBlock received;
        std::thread reader;
    };
}

// `--out /dev/stdout`, `/dev/fd/N` and links to them write into the descriptor the renderer was
// given, whatever it leads to: a pipe or a socket gets the whole WAV, front to back; a file
// opened for appending keeps its earlier bytes and gets the WAV after them. The summary then goes
// to the standard error, so it never mixes into the audio.
TEST_F (RenderTool, OpenDescriptorsAreWrittenIntoNeverReplaced)
{
    const juce::StringArray demo { "--rate", "8000", "--set", "lofi_onoff=1" };
    ASSERT_EQ (render (RenderToolSupport::joined (demo, { "--out", file ("plain.wav").getFullPathName(),
                                                            "--save-state", file ("plain.state").getFullPathName() }))
                   .exitCode, 0);
    const auto wav = contentsOf (file ("plain.wav"));
    const auto state = contentsOf (file ("plain.state"));
    ASSERT_GT (wav.getSize(), (size_t) 200000) << "more than a pipe holds";

    ASSERT_EQ (symlink ("/dev/stdout", file ("link-to-stdout.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("/proc/self/fd/4", file ("link-to-4.state").getFullPathName().toRawUTF8()), 0);
    const juce::MemoryBlock earlier ("earlier bytes\n", 14);
    using Kind = Receiver::Kind;

    struct Given
    {
        int number;
        Kind kind;
        bool getsWav; // else the state
    };

    struct Case
    {
        const char* name;
        juce::StringArray outputs;
        std::vector<Given> given;
    };

    const Case cases[] = {
        { "standard output into a pipe", { "--out", "/dev/stdout" }, { { 1, Kind::pipe, true } } },
        { "standard output appended to a file", { "--out", "/dev/stdout" }, { { 1, Kind::appendedFile, true } } },
        { "descriptor 3, a pipe", { "--out", "/dev/fd/3" }, { { 3, Kind::pipe, true } } },
        { "descriptor 3, a socket", { "--out", "/dev/fd/3" }, { { 3, Kind::socket, true } } },
        { "descriptor 3 appended to a file", { "--out", "/proc/self/fd/3" }, { { 3, Kind::appendedFile, true } } },
        { "links to them, the state appended",
          { "--out", file ("link-to-stdout.wav").getFullPathName(), "--save-state", file ("link-to-4.state").getFullPathName() },
          { { 1, Kind::pipe, true }, { 4, Kind::appendedFile, false } } },
    };

    for (const auto& c : cases)
    {
        std::vector<std::unique_ptr<Receiver>> receivers;
        std::vector<GivenDescriptor> descriptors;

        for (const auto& given : c.given)
        {
            receivers.push_back (std::make_unique<Receiver> (given.kind, file ("appended-" + juce::String (given.number)), earlier));
            descriptors.push_back ({ given.number, receivers.back()->getWriteEnd() });
        }

        RunningRender running (RenderToolSupport::joined (demo, c.outputs), file ("render.log"), std::nullopt, std::nullopt, descriptors);

        for (auto& receiver : receivers)
            receiver->closeWriteEnd();

        const auto run = running.finish();
        EXPECT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("Rendered 4.000 s at 8000 Hz")) << c.name << ": the summary goes to the log\n" << run.output;

        for (size_t i = 0; i < c.given.size(); ++i)
        {
            const auto expected = receivers[i]->expected (c.given[i].getsWav ? wav : state);
            const auto received = receivers[i]->take();
            EXPECT_EQ (received.getSize(), expected.getSize()) << c.name << ", descriptor " << c.given[i].number;
            EXPECT_TRUE (received == expected) << c.name << ", descriptor " << c.given[i].number;
        }

        EXPECT_TRUE (file ("link-to-stdout.wav").isSymbolicLink()) << c.name;
        EXPECT_TRUE (file ("link-to-4.state").isSymbolicLink()) << c.name;
    }
}

// A descriptor the renderer was not given, or may only read, is refused before anything is
// rendered, with the reason.
TEST_F (RenderTool, DescriptorsNotGivenForWritingAreRefused)
{
    const auto readOnly = file ("read-only");
    ASSERT_TRUE (readOnly.replaceWithText ("left alone"));
    const auto readDescriptor = open (readOnly.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (readDescriptor, 0);

    struct Case
    {
        const char* name;
        juce::String output;
        const char* reason;
    };

    const Case cases[] = {
        { "not open", "/dev/fd/9", "descriptor 9 is not open" },
        { "open for reading", "/dev/fd/3", "descriptor 3 is open for reading only" },
    };

    for (const auto& c : cases)
    {
        RunningRender running ({ "--rate", "8000", "--out", c.output }, file ("render.log"), std::nullopt, std::nullopt,
                               { { 3, readDescriptor } });
        const auto run = running.finish();
        EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
        EXPECT_EQ (run.output.trim(), "tavrel-render: error: cannot write '" + c.output + "': " + c.reason) << c.name;
        EXPECT_EQ (readOnly.loadFileAsString(), "left alone") << c.name;
    }

    close (readDescriptor);
}

// An output written into the standard error gets the WAV alone, the warning before the render
// and the summary after it going to the standard output instead; with both streams one file
// (`--out /dev/stdout > FILE 2>&1`), they go nowhere. An error goes where the warning would, or,
// with both streams one file, into it, which nothing else is written into then.
TEST_F (RenderTool, AnOutputOnTheStandardErrorGetsTheWavAlone)
{
    const auto state = juce::File (TAVREL_FIXTURES_DIR).getChildFile ("state/nan-and-huge-values.bin").getFullPathName();
    const juce::String warning ("tavrel-render: warning: 8 values of the state '" + state + "'");
    const juce::StringArray demo { "--rate", "8000", "--state", state };
    ASSERT_EQ (render (RenderToolSupport::joined (demo, { "--out", file ("plain.wav").getFullPathName() })).exitCode, 0);
    const auto wav = contentsOf (file ("plain.wav"));
    const auto emptyPreset = file ("empty.vekpreset").getFullPathName();
    const auto refusal = "tavrel-render: error: cannot read '" + emptyPreset + "': it is empty\n";
    ASSERT_TRUE (file ("empty.vekpreset").create());
    ASSERT_EQ (symlink ("/dev/stderr", file ("link-to-stderr.wav").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        juce::StringArray outputs;
        bool standardOutputToo; // the file is the standard output as well
        bool presetRefused;
        juce::String logged; // the standard output, the warning first; empty when the file is the standard output too
    };

    const Case cases[] = {
        { "/dev/stderr", { "--out", "/dev/stderr" }, false, false, "Rendered 4.000 s at 8000 Hz" },
        { "/dev/fd/2", { "--out", "/dev/fd/2" }, false, false, "Rendered 4.000 s at 8000 Hz" },
        { "a link to /dev/stderr", { "--out", file ("link-to-stderr.wav").getFullPathName() }, false, false, "Rendered 4.000 s at 8000 Hz" },
        { "/dev/stdout, both streams one file", { "--out", "/dev/stdout" }, true, false, {} },
        { "/dev/stderr, a preset refused", { "--out", "/dev/stderr" }, false, true, refusal },
        { "/dev/stdout, both streams one file, a preset refused", { "--out", "/dev/stdout" }, true, true, {} },
    };

    for (const auto& c : cases)
    {
        const auto errors = file ("errors.wav");
        const auto descriptor = open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE (descriptor, 0) << c.name;
        std::vector<GivenDescriptor> given { { 2, descriptor } };

        if (c.standardOutputToo)
            given.push_back ({ 1, descriptor });

        auto arguments = RenderToolSupport::joined (demo, c.outputs);

        if (c.presetRefused)
            arguments.addArray ({ "--preset", emptyPreset });

        RunningRender running (arguments, file ("render.log"), std::nullopt, std::nullopt, given);
        close (descriptor);
        const auto run = running.finish();
        const auto received = contentsOf (errors);

        if (c.presetRefused)
        {
            EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
            EXPECT_EQ (received.toString(), c.standardOutputToo ? refusal : juce::String()) << c.name;
        }
        else
        {
            EXPECT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
            EXPECT_TRUE (beginsWith (received, "RIFF")) << c.name << ": " << received.toString().substring (0, 200);
            EXPECT_TRUE (received == wav) << c.name << ": " << received.getSize() << " bytes, " << wav.getSize() << " written to a file";
            EXPECT_EQ (readWav (errors).audio.getNumSamples(), 32000) << c.name << ": reads whole";
        }

        if (c.logged.isEmpty())
        {
            EXPECT_EQ (run.output, "") << c.name;
            continue;
        }

        EXPECT_TRUE (run.output.startsWith (warning)) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.logged)) << c.name << ": " << run.output;
    }
}

// Interrupted while it writes into a pipe that is its standard error and its output, which no
// one reads, the renderer says so on the standard output and ends by the signal; the pipe holds
// the WAV's start alone. A message into the pipe would be found there, or, once the pipe is
// full, would wait for a reader that never comes.
TEST_F (RenderTool, AnInterruptionsMessageStaysOutOfTheStandardErrorWrittenAsTheOutput)
{
    int ends[2] = { -1, -1 };
    ASSERT_EQ (pipe2 (ends, O_CLOEXEC), 0);

    RunningRender running ({ "--rate", "8000", "--tail", "3600", "--out", "/dev/stderr" }, file ("render.log"), std::nullopt,
                           std::nullopt, { { 2, ends[1] } });
    close (ends[1]);

    const auto writing = RenderToolSupport::waitFor ([&]
    {
        int waiting = 0;
        return ioctl (ends[0], FIONREAD, &waiting) == 0 && waiting > 0;
    }, 20000);

    EXPECT_TRUE (writing) << "the render wrote into the pipe";
    kill (running.getPid(), SIGINT);
    const auto run = running.finish (20000);

    juce::MemoryBlock received;
    char buffer[65536];

    for (ssize_t got; (got = read (ends[0], buffer, sizeof (buffer))) > 0;)
        received.append (buffer, (size_t) got);

    close (ends[0]);

    EXPECT_EQ (run.exitCode, 128 + SIGINT) << run.output;
    EXPECT_TRUE (run.output.contains ("tavrel-render: interrupted by SIGINT: '/dev/stderr' cut short")) << run.output;
    EXPECT_TRUE (beginsWith (received, "RIFF"));
    EXPECT_FALSE (holds (received, "tavrel-render"));
}
