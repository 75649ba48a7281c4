/*
 * Tests how the renderer deals with hostile files: WAV headers that lie or use unsupported
 * encodings, oversized states and presets, folders, pipes, devices, symbolic links, 255-byte
 * names, a file-size limit, a full device and an 11 GB stream. Each test builds its fixtures in
 * the fixture's folder, runs the renderer through render() or RunningRender, then checks the exit
 * code, the first line of output and what is left on disk. PipeReader drains a FIFO on its own
 * thread so a render writing into it is never blocked. take() must be called once the render has
 * ended, to stop and join that thread.
 */
#include "RenderToolSupport.h"

#include "plugin/PluginStateFormat.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using RenderToolSupport::contentsOf;
using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;

namespace
{
    // A WAV header declaring `declaredDataBytes` of audio, followed by `actualDataBytes` bytes.
    juce::MemoryBlock craftedWav (int formatTag, int channels, int rate, int bits, juce::uint32 declaredDataBytes, int actualDataBytes)
    {
        juce::MemoryOutputStream bytes;
        // Integer division, so a 4-bit mono format gives 0 here, and 2 channels of 16 bits give 4
        // (a byte rate of 48000 * 4 = 192000).
        const auto frameBytes = channels * bits / 8;
        // The header is the plain 44-byte form: 12 bytes of RIFF, a 16-byte fmt chunk with its
        // 8-byte head, and the 8-byte data head. JUCE's stream writes the numbers little-endian,
        // as WAV requires.
        bytes.write ("RIFF", 4);
        bytes.writeInt ((int) (36 + declaredDataBytes));
        bytes.write ("WAVEfmt ", 8);
        bytes.writeInt (16);
        bytes.writeShort ((short) formatTag);
        bytes.writeShort ((short) channels);
        bytes.writeInt (rate);
        bytes.writeInt (rate * frameBytes);
        bytes.writeShort ((short) frameBytes);
        bytes.writeShort ((short) bits);
        bytes.write ("data", 4);
        bytes.writeInt ((int) declaredDataBytes);
        // The bytes that follow may be fewer than the header declares; that gap is what the
        // cut-short cases rely on.
        bytes.writeRepeatedByte (0x11, (size_t) actualDataBytes);
        return bytes.getMemoryBlock();
    }

    bool isFifo (const juce::File& file)
    {
        struct stat info {};
        // lstat, not stat, so a link pointing at a pipe does not count as one; the tests use this
        // to check that a pipe is still a pipe after the render.
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    void makeFifo (const juce::File& file)
    {
        // A failed ASSERT here returns only from this helper, so the calling test goes on with the
        // pipe missing.
        ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    }

    void makeLink (const juce::File& link, const char* relativeTarget)
    {
        // A relative target is resolved against the link's own folder, so the links keep working
        // whatever the test folder's path is.
        ASSERT_EQ (symlink (relativeTarget, link.getFullPathName().toRawUTF8()), 0);
    }

    // Everything a pipe delivers while a render writes into it, read on a thread of its own.
    // The pipe is opened without waiting for a writer, so a render that never opens it cannot
    // hang the test.
    class PipeReader
    {
    public:
        explicit PipeReader (const juce::File& fifo)
            : descriptor (open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
              thread ([this]
              {
                  char buffer[65536];

                  for (;;)
                  {
                      // The flag is read before the read call. If read then returns 0 after the
                      // render has ended, everything the render wrote was already in the pipe and
                      // has been taken.
                      const auto finished = renderFinished.load();
                      const auto got = read (descriptor, buffer, sizeof (buffer));

                      // 0 means no writer is open at the moment; -1 (EAGAIN) means a writer is
                      // open with nothing buffered. Either way the loop sleeps 1 ms until take()
                      // has set the flag.
                      if (got > 0)
                          received.append (buffer, (size_t) got);
                      else if (got == 0 && finished)
                          break;
                      else
                          juce::Thread::sleep (1);
                  }
              })
        {
        }

        // take() must have joined the thread first: destroying a joinable std::thread calls
        // std::terminate.
        ~PipeReader() { close (descriptor); }

        // Call once the render has ended.
        juce::MemoryBlock take()
        {
            renderFinished = true;
            thread.join();
            return received;
        }

    private:
        int descriptor;
        std::atomic<bool> renderFinished { false };
        juce::MemoryBlock received;
        // Declared last so it is constructed after the descriptor, flag and buffer that its lambda
        // uses.
        std::thread thread;
    };

    void expectOneLineError (const RenderToolSupport::RenderRun& run, const juce::String& expected, const juce::String& name)
    {
        EXPECT_EQ (run.exitCode, 2) << name << ": " << run.output;
        // Only the first line of the trimmed output is compared, so later lines are free.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim())[0], "tavrel-render: error: " + expected) << name;
    }
}

// Files that are not what they claim, or not files at all, are refused before rendering, with
// their real cause.
TEST_F (RenderTool, InputsThatAreDamagedUnsupportedOrNotFilesAreRefusedWithTheirCause)
{
    // Exactly 64 bytes are written: the 44-byte header plus the 20 data bytes, against 2000000000
    // declared.
    file ("claims-2-GB.wav").replaceWithData (craftedWav (1, 2, 48000, 16, 2000000000, 20).getData(), 64);
    const auto cutShort = craftedWav (1, 2, 48000, 16, 4000, 2400);
    file ("cut-short.wav").replaceWithData (cutShort.getData(), cutShort.getSize());
    // Format tag 3 is IEEE float; at 64 bits and 2 channels a frame is 16 bytes.
    const auto doubles = craftedWav (3, 2, 48000, 64, 1600, 1600);
    file ("double.wav").replaceWithData (doubles.getData(), doubles.getSize());
    const auto bytes = craftedWav (1, 1, 48000, 8, 100, 100);
    file ("8-bit.wav").replaceWithData (bytes.getData(), bytes.getSize());
    // Format tag 2 with 4 bits gives a frame size of 0 in the header.
    const auto adpcm = craftedWav (2, 1, 48000, 4, 100, 100);
    file ("adpcm.wav").replaceWithData (adpcm.getData(), adpcm.getSize());
    file ("folder").createDirectory();
    makeFifo (file ("pipe"));
    // Sparse: the size of a block one byte longer than the plug-in takes, none of it written.
    const auto longestState = PluginStateFormat::headerSize + (juce::int64) PluginStateFormat::maxDocumentSize + 1;
    ASSERT_TRUE (file ("huge.state").create());
    // truncate grows the empty file to this size without writing anything, so a huge state costs
    // no disk space.
    ASSERT_EQ (truncate (file ("huge.state").getFullPathName().toRawUTF8(), longestState + 1), 0);
    // A preset one byte longer than the plug-in reads.
    const juce::String presetHead ("<TAVRELFREE pluginVersion=\"112\" presetName=\""), presetTail ("\"/>");
    // Each 'x' is one byte in UTF-8, so the whole text comes to maxDocumentSize + 1 bytes; the
    // next assertion checks this.
    const auto nameLength = (int) PluginStateFormat::maxDocumentSize + 1 - presetHead.length() - presetTail.length();
    ASSERT_TRUE (file ("huge.vekpreset").replaceWithText (presetHead + juce::String::repeatedString ("x", nameLength) + presetTail));
    ASSERT_EQ (file ("huge.vekpreset").getSize(), (juce::int64) PluginStateFormat::maxDocumentSize + 1);

    struct Case
    {
        const char* name;
        const char* option;
        juce::String path;
        juce::String reason;
    };

    const auto path = [this] (const char* name) { return file (name).getFullPathName(); };

    const Case cases[] = {
        { "64 bytes claiming 2 GB", "--in", path ("claims-2-GB.wav"),
          "the file is cut short: its audio data should take 2000000000 bytes, but only 20 follow" },
        { "data past the end", "--in", path ("cut-short.wav"), "the file is cut short: its audio data should take 4000 bytes, but only 2400 follow" },
        { "64-bit float", "--in", path ("double.wav"),
          "64-bit float samples are not supported; only 16, 24 or 32-bit integer and 32-bit float samples are" },
        { "8-bit", "--in", path ("8-bit.wav"),
          "8-bit integer samples are not supported; only 16, 24 or 32-bit integer and 32-bit float samples are" },
        { "ADPCM", "--in", path ("adpcm.wav"), "its sample encoding (WAV format 2) is not supported; only integer and float samples are" },
        { "input folder", "--in", path ("folder"), "it is a folder" },
        { "input missing", "--in", path ("none.wav"), "no such file" },
        { "input device", "--in", "/dev/zero", "it is not a regular file" },
        { "input pipe", "--in", path ("pipe"), "it is not a regular file" },
        { "state device", "--state", "/dev/zero", "it is not a regular file" },
        { "state pipe", "--state", path ("pipe"), "it is not a regular file" },
        { "state folder", "--state", path ("folder"), "it is a folder" },
        { "state too large", "--state", path ("huge.state"), "it is too large to be a plug-in state" },
        { "preset device", "--preset", "/dev/zero", "it is not a regular file" },
        { "preset pipe", "--preset", path ("pipe"), "it is not a regular file" },
        { "preset folder", "--preset", path ("folder"), "it is a folder" },
        { "preset too large", "--preset", path ("huge.vekpreset"), "it is too large to be a preset" },
    };

    for (const auto& c : cases)
    {
        const auto run = render ({ c.option, c.path, "--out", path ("out.wav") });
        expectOneLineError (run, "cannot read '" + c.path + "': " + c.reason, c.name);
        EXPECT_FALSE (file ("out.wav").exists()) << c.name;
        // Each refusal must leave the pipe in place as a pipe.
        EXPECT_TRUE (isFifo (file ("pipe"))) << c.name;
    }
}

// An output reached through a symbolic link stays a link, its target takes the data; a pipe
// gets the whole file, front to back.
TEST_F (RenderTool, OutputsAreWrittenThroughLinksAndIntoPipes)
{
    const juce::StringArray demo { "--rate", "8000", "--set", "lofi_onoff=1" };
    // A render into plain files gives the reference bytes that every later output must match
    // exactly.
    ASSERT_EQ (render (RenderToolSupport::joined (demo, { "--out", file ("plain.wav").getFullPathName(),
                                                            "--save-state", file ("plain.state").getFullPathName() }))
                   .exitCode, 0);
    const auto expectedWav = contentsOf (file ("plain.wav"));
    const auto expectedState = contentsOf (file ("plain.state"));

    file ("target.wav").replaceWithText ("old contents");
    // link-to-link.wav leads to link.wav, which leads to target.wav. dangling.wav points at a file
    // that does not exist yet, so the render has to create it.
    makeLink (file ("link.wav"), "target.wav");
    makeLink (file ("link-to-link.wav"), "link.wav");
    makeLink (file ("dangling.wav"), "made-by-render.wav");
    file ("target.state").replaceWithText ("old state");
    makeLink (file ("link.state"), "target.state");
    makeFifo (file ("pipe.wav"));

    struct Case
    {
        const char* name;
        juce::StringArray outputs;
        juce::File wavWritten, stateWritten;
        std::vector<juce::File> links;
    };

    const auto path = [this] (const char* name) { return file (name).getFullPathName(); };

    // As long as the system allows, in characters of two bytes: the temporary file beside it
    // must still have a name that fits.
    const auto longName = [this] (const juce::String& extension)
    {
        // For "wav", 255 - 1 - 3 = 251 stem bytes: one 'x' plus 125 two-byte characters, then
        // ".wav", for 255 bytes. For "state", 249 = 1 + 124 * 2.
        const auto stemBytes = 255 - 1 - extension.length();
        const auto name = juce::String::repeatedString ("x", stemBytes % 2)
                          + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), stemBytes / 2) + "." + extension;
        EXPECT_EQ (name.getNumBytesAsUTF8(), 255u);
        return file (name);
    };

    const Case cases[] = {
        { "link", { "--out", path ("link.wav"), "--save-state", path ("link.state") },
          file ("target.wav"), file ("target.state"), { file ("link.wav"), file ("link.state") } },
        { "link to a link", { "--out", path ("link-to-link.wav") }, file ("target.wav"), {}, { file ("link-to-link.wav"), file ("link.wav") } },
        { "dangling link", { "--out", path ("dangling.wav") }, file ("made-by-render.wav"), {}, { file ("dangling.wav") } },
        { "names of 255 bytes", { "--out", longName ("wav").getFullPathName(), "--save-state", longName ("state").getFullPathName() },
          longName ("wav"), longName ("state"), {} },
    };

    for (const auto& c : cases)
    {
        const auto run = render (RenderToolSupport::joined (demo, c.outputs));
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_EQ (contentsOf (c.wavWritten), expectedWav) << c.name;

        // Cases with no state output leave stateWritten as the default File, so this check is
        // skipped for them.
        if (c.stateWritten != juce::File())
        {
            EXPECT_EQ (contentsOf (c.stateWritten), expectedState) << c.name;
        }

        // Every link along the chain must still be a link, not replaced by a regular file.
        for (const auto& link : c.links)
            EXPECT_TRUE (link.isSymbolicLink()) << c.name << ": " << link.getFileName();
    }

    // Created before the render, so a reader is already waiting when the render opens the pipe.
    PipeReader reader (file ("pipe.wav"));
    const auto run = render (RenderToolSupport::joined (demo, { "--out", path ("pipe.wav") }));
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // The render has returned by now, as take() requires.
    EXPECT_EQ (reader.take(), expectedWav);
    EXPECT_TRUE (isFifo (file ("pipe.wav")));
}

// A failed write names the output the user gave, removes the unfinished file and leaves the
// one that was there before untouched.
TEST_F (RenderTool, AFailedWriteNamesTheOutputAndLosesNothing)
{
    file ("out.wav").replaceWithText ("the previous render");
    file ("folder.wav").createDirectory();

    struct Case
    {
        const char* name;
        juce::File output;
        std::optional<long> fileSizeLimit;
        const char* reason;
    };

    const Case cases[] = {
        { "file too large", file ("out.wav"), 65536, "file too large" },
        { "a folder", file ("folder.wav"), std::nullopt, "it is a folder" },
    };

    for (const auto& c : cases)
    {
        // A limit of 65536 bytes on file size is passed to render() for the first case only.
        const auto run = render ({ "--out", c.output.getFullPathName() }, c.fileSizeLimit);
        expectOneLineError (run, "cannot write '" + c.output.getFullPathName() + "': " + c.reason, c.name);
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "the previous render") << c.name;

        juce::StringArray names;

        // Links are not followed, and the folder must hold exactly these four names: no temporary
        // file is left behind.
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (entry.getFileName());

        // false means a case-sensitive sort, not a reversed one.
        names.sort (false);
        EXPECT_EQ (names.joinIntoString (" "), "folder.wav home out.wav render.log") << c.name;
    }
}

TEST_F (RenderTool, AFullDeviceIsNamedInTheErrorAndStaysADevice)
{
    // Every write to /dev/full fails with ENOSPC.
    const auto run = render ({ "--out", "/dev/full" });
    expectOneLineError (run, "cannot write '/dev/full': no space left on device", "/dev/full");

    struct stat info {};
    ASSERT_EQ (stat ("/dev/full", &info), 0);
    // The render must not have replaced the device with a regular file.
    EXPECT_TRUE (S_ISCHR (info.st_mode));
}

// An hour at 384 kHz is 11 GB of output: it streams into a pipe with little memory, under an RF64
// header whose sizes are known from the start. Closing the pipe ends the render with its cause.
TEST_F (RenderTool, AnHourAt384kHzStreamsWithLittleMemory)
{
    // 3604 * 384000 = 1383936000 frames; at 8 bytes per frame (2 channels of 32-bit float) that is
    // 11071488000 bytes.
    constexpr juce::uint64 frames = (juce::uint64) (4 + 3600) * 384000;
    // Only 64 MiB are read before the pipe is closed; memory must stay under 1 GiB while they
    // stream.
    constexpr juce::int64 bytesToRead = 64 << 20;
    constexpr juce::int64 mostMemory = 1 << 30;

    const auto fifo = file ("long.wav");
    makeFifo (fifo);
    RunningRender running ({ "--out", fifo.getFullPathName(), "--rate", "384000", "--tail", "3600" }, file ("render.log"));

    const auto descriptor = open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE (descriptor, 0);

    juce::MemoryBlock header;
    juce::int64 received = 0;
    juce::int64 peakMemory = 0;
    // 120 s, so a render that stalls fails the test instead of hanging it.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    std::vector<char> buffer (1 << 16);

    while (received < bytesToRead && juce::Time::getMillisecondCounter() < deadline)
    {
        const auto got = read (descriptor, buffer.data(), buffer.size());

        if (got <= 0)
        {
            // No writer yet, or nothing written yet.
            juce::Thread::sleep (1);
            continue;
        }

        // The RF64 header is 80 bytes: 12 of RF64/WAVE, 36 of the ds64 chunk, 24 of fmt and 8 of
        // the data head.
        if (header.getSize() < 80)
            header.append (buffer.data(), (size_t) juce::jmin<ssize_t> (got, 80 - (ssize_t) header.getSize()));

        received += got;
        // Sampled after each chunk, so the peak is measured while the render is streaming.
        peakMemory = juce::jmax (peakMemory, running.peakMemory());
    }

    // With the read end closed, the render's next write fails, which it must report as a broken
    // pipe.
    close (descriptor);
    const auto run = running.finish();

    ASSERT_GE (received, bytesToRead) << run.output;
    EXPECT_LT (peakMemory, mostMemory);
    expectOneLineError (run, "cannot write '" + fifo.getFullPathName() + "': broken pipe", "closed pipe");
    EXPECT_TRUE (isFifo (fifo));

    ASSERT_EQ (header.getSize(), 80u);
    juce::MemoryInputStream in (header, false);
    const auto id = [&in] { char text[5] = {}; in.read (text, 4); return juce::String (text); };

    EXPECT_EQ (id(), "RF64");
    // RF64 puts 0xffffffff in the 32-bit size fields; the real 64-bit sizes are in ds64.
    EXPECT_EQ ((juce::uint32) in.readInt(), 0xffffffffu);
    EXPECT_EQ (id(), "WAVE");
    EXPECT_EQ (id(), "ds64");
    EXPECT_EQ (in.readInt(), 28);
    // The RIFF size counts everything after its first 8 bytes: 72 header bytes plus frames * 8.
    EXPECT_EQ ((juce::uint64) in.readInt64(), 80 - 8 + frames * 8) << "RIFF size";
    EXPECT_EQ ((juce::uint64) in.readInt64(), frames * 8) << "data size";
    EXPECT_EQ ((juce::uint64) in.readInt64(), frames) << "sample count";
    // The ds64 table has no entries.
    EXPECT_EQ (in.readInt(), 0);
    EXPECT_EQ (id(), "fmt ");
    EXPECT_EQ (in.readInt(), 16);
    EXPECT_EQ (in.readShort(), 3) << "float samples";
    EXPECT_EQ (in.readShort(), 2);
    EXPECT_EQ (in.readInt(), 384000);
    // The byte rate is 384000 * 8, the block size 8 bytes, and each sample 32 bits.
    EXPECT_EQ (in.readInt(), 384000 * 8);
    EXPECT_EQ (in.readShort(), 8);
    EXPECT_EQ (in.readShort(), 32);
    EXPECT_EQ (id(), "data");
    // The data chunk's 32-bit size is also 0xffffffff; its real size is the one in ds64.
    EXPECT_EQ ((juce::uint32) in.readInt(), 0xffffffffu);
}
