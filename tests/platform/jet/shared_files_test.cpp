// The shared test files: one that is missing stops the test that needs it
// with the file's name, rather than letting it read an empty file.

#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string failureOf(const std::function<void()>& reach) {
    try {
        reach();
    } catch (const testing_support::MissingSharedFile& e) {
        return e.what();
    }
    return "(found)";
}

TEST(SharedFiles, AMissingFileIsNamed) {
    EXPECT_NE(failureOf([] { testing_support::fixture("no-such-fixture.mdb"); }).find("no-such-fixture.mdb"),
              std::string::npos);
    EXPECT_NE(failureOf([] { testing_support::readFile(testing_support::sharedJet4Dir() / "no-such-dump.csv"); })
                  .find("no-such-dump.csv"),
              std::string::npos);
}

}  // namespace
