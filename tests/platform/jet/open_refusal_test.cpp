// Files that are not Jet 4.0 databases, or that this engine must not read,
// are refused with a message naming the file and the reason.

#include "tests/support/shared_files.h"

#include "jet/database.h"
#include "jet/format.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Loads a fixture database into memory so a case can alter its bytes before opening it. A missing
// fixture throws from the shared-file helpers rather than yielding empty bytes.
Bytes fixtureBytes(const std::string& name) {
    const std::string text = testing_support::readFile(testing_support::fixture(name + ".mdb"));
    return Bytes(text.begin(), text.end());
}

// Changes a field inside the masked block of page 0.
void editHeader(Bytes& file, const std::function<void(std::uint8_t*)>& edit) {
    // The header block is stored masked, and toggling is its own inverse. The first toggle unmasks
    // the block, the edit changes plain fields, and the second toggle masks it again so the file
    // keeps its stored form.
    jet::toggleHeaderMask(file.data());
    edit(file.data());
    jet::toggleHeaderMask(file.data());
}

// Returns the jet::Error text from opening the bytes under the name sample.mdb, or "(opened)" when
// nothing was thrown, so each case can look for both the name and its reason.
std::string refusal(Bytes file) {
    try {
        jet::Database::openBuffer(std::move(file), "sample.mdb");
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "(opened)";
}

struct RefusalCase {
    const char* what;
    std::function<Bytes()> file;
    const char* reason;
};

TEST(JetOpen, RefusesWhatItCannotRead) {
    namespace H = jet::format::header;
    const RefusalCase cases[] = {
        {"Jet 3", [] { return fixtureBytes("nwind97"); }, "Jet 3 database"},
        {"empty file", [] { return Bytes(); }, "the file is empty"},
        {"text file", [] { return Bytes(5000, 'x'); }, "not a Jet database"},
        {"newer format", [] { auto f = fixtureBytes("tarv_plain"); f[H::kVersionOffset] = 3; return f; }, "newer Access format"},
        {"truncated", [] { auto f = fixtureBytes("tarv_plain"); f.resize(10000); return f; }, "truncated"},
        {"encrypted", [] {
             auto f = fixtureBytes("tarv_plain");
             // Altering a byte of the database key field must be refused as encryption.
             editHeader(f, [](std::uint8_t* p) { p[H::kDatabaseKeyOffset] ^= 0x5A; });
             return f;
         }, "encrypted"},
        {"password", [] {
             auto f = fixtureBytes("tarv_plain");
             editHeader(f, [](std::uint8_t* p) { p[H::kPasswordOffset] ^= 'p'; });
             return f;
         }, "database password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = refusal(c.file());
        // Each message must name the file passed to openBuffer and must also contain the reason
        // text of its case.
        EXPECT_NE(message.find("sample.mdb"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(JetOpen, MissingFileNamesThePath) {
    try {
        jet::Database::open("/nonexistent/tarv.mdb");
        FAIL() << "opened a missing file";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/tarv.mdb"), std::string::npos) << e.what();
    }
}

TEST(JetOpen, UnknownTableIsAnError) {
    jet::Database db = jet::Database::open(testing_support::fixture("tarv_plain.mdb"));
    EXPECT_THROW(db.table("nosuch"), jet::Error);
    // The lookup ignores letter case, but the definition it returns keeps its stored name lodr.
    EXPECT_EQ(db.table("LODR").name, "lodr");  // names ignore letter case
}

}  // namespace
