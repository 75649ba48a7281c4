#include "RenderToolSupport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using RenderToolSupport::contentsOf;
using RenderToolSupport::GivenDescriptor;
using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;

namespace
{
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
