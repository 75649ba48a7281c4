/*
 * Checks that rendering over earlier outputs in a group-shared folder keeps their permission bits,
 * owner and group, or refuses a read-only output and leaves both files as they were. Each case
 * resets mix.wav and mix.state with the given attributes, renders as root or as a group member,
 * and then compares attributes, contents and the folder listing.
 */
#include "RenderToolSupport.h"

#include "common/FileAttributes.h"

using RenderToolSupport::namesIn;
using RenderToolSupport::RenderTool;

// A render onto earlier outputs keeps their permission bits, owner and group as far as the user
// rendering may set them; a read-only output is refused and stays as it was. The outputs lie in a
// folder shared by a group, as a studio's may.
TEST_F (RenderTool, ReplacedOutputsKeepTheirPermissionsOwnerAndGroup)
{
    // Owners can only be changed by a process with the right to do so; otherwise the test is
    // skipped with the reason.
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    using A = FileAttributes;
    constexpr auto owner = A::firstOwner;
    constexpr auto group = A::sharedGroup;
    // The member's user ID and main group are both groupMember, and the shared group is one of its
    // other groups.
    const RenderToolSupport::User member { A::groupMember, A::groupMember, { group } };

    const auto shared = file ("shared");
    ASSERT_TRUE (shared.createDirectory());
    // The folder is owned by root and the shared group, with mode 0770, so only the group's
    // members can write into it.
    ASSERT_TRUE ((A { 0, group, 0770 }.applyTo (shared)));
    // Mode 0711 lets the member pass through the test folder without being able to list it.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0711), 0) << "the member must reach the shared folder";

    struct Case
    {
        const char* name;
        A before;
        std::optional<RenderToolSupport::User> user; // root when none
        A after;                                     // unused when refused
        bool refused;
    };

    const Case cases[] = {
        { "0600, by root", { 0, 0, 0600 }, std::nullopt, { 0, 0, 0600 }, false },
        { "another owner's, by root", { owner, group, 0640 }, std::nullopt, { owner, group, 0640 }, false },
        { "group-shared, by a member of the group", { owner, group, 0660 }, member, { A::groupMember, group, 0660 }, false },
        { "read-only, by root", { 0, 0, 0444 }, std::nullopt, {}, true },
        { "only readable by the group, by a member", { owner, group, 0640 }, member, {}, true },
    };

    const auto wav = shared.getChildFile ("mix.wav");
    const auto state = shared.getChildFile ("mix.state");

    for (const auto& c : cases)
    {
        for (const auto& output : { wav, state })
        {
            ASSERT_TRUE (output.replaceWithText ("an earlier render")) << c.name;
            ASSERT_TRUE (c.before.applyTo (output)) << c.name;
        }

        const auto namesBefore = namesIn (shared);
        const auto run = render ({ "--rate", "8000", "--out", wav.getFullPathName(), "--save-state", state.getFullPathName() },
                                 std::nullopt, c.user);

        if (c.refused)
        {
            EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
            EXPECT_EQ (run.output.trim(), "tavrel-render: error: cannot write '" + wav.getFullPathName() + "': it is read-only") << c.name;
        }
        else
        {
            EXPECT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
        }

        for (const auto& output : { wav, state })
        {
            // A refused render must leave the earlier attributes as they were; otherwise the
            // case's expected attributes apply.
            EXPECT_EQ (A::of (output), c.refused ? c.before : c.after) << c.name << ": " << output.getFileName();
            EXPECT_EQ (output.loadFileAsString() == "an earlier render", c.refused) << c.name << ": " << output.getFileName();
        }

        EXPECT_EQ (namesIn (shared), namesBefore) << c.name << ": no temporary file is left";
    }
}
