#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// Owner, group and permission bits of a file, for tests of saves that must keep them.
struct FileAttributes
{
    uid_t owner;
    gid_t group;
    mode_t mode;

    // Users and a group that need not exist: the system takes any number.
    static constexpr uid_t firstOwner = 1001;
    static constexpr uid_t groupMember = 1002;
    static constexpr gid_t sharedGroup = 2345;

    static FileAttributes of (const juce::File& file)
    {
        struct stat info {};
        EXPECT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
        return { info.st_uid, info.st_gid, info.st_mode & 07777 };
    }

    // True when the file has them afterwards; giving a file to another owner takes root.
    bool applyTo (const juce::File& file) const
    {
        const auto path = file.getFullPathName().toRawUTF8();
        return ::chown (path, owner, group) == 0 && ::chmod (path, mode) == 0;
    }

    bool operator== (const FileAttributes& other) const
    {
        return owner == other.owner && group == other.group && mode == other.mode;
    }

    // Why a test of other owners cannot run here, or empty when it can: it gives a file to each
    // of the users and the group above, which takes root with those numbers mapped.
    static juce::String whyOwnersCannotBeSet()
    {
        char path[] = "/tmp/tavrel-owners-XXXXXX";
        const auto fd = ::mkstemp (path);

        if (fd < 0)
            return "no temporary file can be made to find out whether files can be given to other users";

        const auto canGive = ::fchown (fd, firstOwner, sharedGroup) == 0 && ::fchown (fd, groupMember, groupMember) == 0;
        ::close (fd);
        ::unlink (path);

        return canGive ? juce::String()
                       : "files cannot be given to users " + juce::String ((int) firstOwner) + " and " + juce::String ((int) groupMember)
                             + " and group " + juce::String ((int) sharedGroup) + " here (that takes root; this runs as user "
                             + juce::String ((int) ::geteuid()) + ")";
    }
};

inline std::ostream& operator<< (std::ostream& out, const FileAttributes& attributes)
{
    return out << attributes.owner << ":" << attributes.group << " 0" << std::oct << attributes.mode << std::dec;
}
