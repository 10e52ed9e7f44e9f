/*
 * Checks the lock file kept beside a database. Its path is the database path with the extension
 * replaced by .ldb, or with .ldb added when there is none. Each open LockFile holds a numbered
 * record naming the computer and the user. A record freed by a closed lock is reused, and the file
 * is removed when the last lock goes. A folder the process cannot write makes the constructor
 * throw jet::Error.
 */
#include "jet/error.h"
#include "jet/lock_file.h"

#include "tests/platform/jet/scratch_folder.h"
#include "tests/support/unprivileged_user.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

namespace {

TEST(LockFile, NameReplacesTheExtension) {
    EXPECT_EQ(jet::lockFilePathFor("/a/tarv.mdb"), "/a/tarv.ldb");
    // The dot in the folder name is not taken as an extension: only the last path component's
    // extension counts, so this name without one gets .ldb appended.
    EXPECT_EQ(jet::lockFilePathFor("/a.b/tarv"), "/a.b/tarv.ldb");
}

TEST(LockFile, EachOpenerHasARecordAndTheLastRemovesTheFile) {
    testing_support::ScratchFolder folder;
    const auto db = folder.file("tarv.mdb");
    const auto ldb = folder.file("tarv.ldb");
    {
        jet::LockFile first(db);
        {
            jet::LockFile second(db, "Bob");
            EXPECT_EQ(first.slot(), 1);
            EXPECT_EQ(second.slot(), 2);
            const auto bytes = testing_support::readBytes(ldb);
            // Two openers give 128 bytes, so each record is 64 bytes long. The user name lies 32
            // bytes into its record, putting record 1's at offset 32 and record 2's at 96.
            ASSERT_EQ(bytes.size(), 128u);
            // The first lock was made without a user name and records Admin.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[32])), "Admin");
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[96])), "Bob");
            EXPECT_NE(bytes[0], 0);  // the computer's name
        }
        // The second lock has closed, but the first still holds a record, so the file must stay.
        EXPECT_TRUE(std::filesystem::exists(ldb));
        jet::LockFile third(db);
        // Slot 2 was given up when the second lock closed, so the third takes it rather than a new
        // slot 3.
        EXPECT_EQ(third.slot(), 2);  // a freed record is taken again
    }
    EXPECT_FALSE(std::filesystem::exists(ldb));
}

TEST(LockFile, AReadOnlyFolderIsReported) {
    testing_support::ScratchFolder folder;
    // The open runs as an unprivileged user, because a privileged process can create files
    // whatever the folder's permissions say.
    ASSERT_TRUE(testing_support::handToUnprivilegedUser(folder.path()));
    // The owner may list and enter the folder but not create files in it.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string failure = testing_support::runAsUnprivilegedUser([&]() -> std::string {
        try {
            jet::LockFile lock(folder.file("tarv.mdb"));
        } catch (const jet::Error&) {
            return {};
        }
        return "a lock file was made in a read-only folder";
    });
    EXPECT_EQ(failure, "");
    // Write permission is restored so that ScratchFolder's destructor can remove the folder and
    // its contents.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
}

}  // namespace
