// The ledger-shaped files written by an independent writer read back exactly
// as that writer's own reader lists them (one JSON object a row); for the big
// file, the digest of the whole listing.

#include "tests/support/shared_files.h"
#include "tools/value_text.h"

#include "jet/database.h"
#include "jet/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using testing_support::fixturesDir;

std::string jsonString(const std::u16string& text) {
    std::string out = "\"";
    for (char c : jet::toUtf8(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Money and decimals as exact text with four decimals, dates in ISO form.
std::string jsonValue(const jet::Value& value) {
    // A value of any type not handled below yields the text "unexpected type", so a surprise type
    // shows up as a mismatch in the listing.
    if (jet::isNull(value)) return "null";
    if (auto* text = std::get_if<std::u16string>(&value)) return jsonString(*text);
    if (auto* money = std::get_if<jet::Currency>(&value)) return "\"" + jettool::currencyText(*money) + "\"";
    if (auto* decimal = std::get_if<jet::Decimal>(&value)) return "\"" + jettool::decimalText(*decimal) + "\"";
    if (auto* date = std::get_if<jet::DateTime>(&value)) {
        // The character at index 10, just after the ten-character date part, becomes 'T'.
        std::string iso = jettool::dateText(date->days);
        iso[10] = 'T';
        return "\"" + iso + "\"";
    }
    if (auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    return "\"unexpected type\"";
}

// Writes one JSON line per row in scan order, pairing values[i] with columns[i] of the table
// definition.
std::string listing(jet::Database& db, const std::string& tableName) {
    const jet::TableDef& table = db.table(tableName);
    std::string out;
    db.scan(table, [&](const jet::RowAddress&, const std::vector<jet::Value>& values) {
        out += "{\"table\":\"" + tableName + "\",\"row\":{";
        for (std::size_t i = 0; i < values.size(); ++i)
            out += (i ? ",\"" : "\"") + table.columns[i].name + "\":" + jsonValue(values[i]);
        out += "}}\n";
    });
    return out;
}

// The text is hashed by sha256sum, which reads a temporary file; the first 64 characters it prints
// are the hex digest. If the pipe fails or gives fewer characters, the empty result cannot equal
// the expected digest.
std::string sha256(const std::string& text) {
    // One file per process: test runs of several checkouts may share /tmp.
    const auto path = std::filesystem::temp_directory_path() /
                      ("jet_ledger_listing." + std::to_string(::getpid()) + ".jsonl");
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    FILE* pipe = popen(("sha256sum '" + path.string() + "'").c_str(), "r");
    char digest[65] = {};
    const bool read = pipe && std::fread(digest, 1, 64, pipe) == 64;
    if (pipe) pclose(pipe);
    std::filesystem::remove(path);
    return read ? digest : "";
}

// Each of the four files is opened once, and both of its tables must list exactly as their
// expected .jsonl files.
TEST(JetLedgerFiles, ReadAsTheirWritersReaderListsThem) {
    for (const char* file : {"tarv_plain", "tarv_pk", "tarv_textidx", "tarv_prc"}) {
        jet::Database db = jet::Database::open(testing_support::fixture(std::string(file) + ".mdb"));
        for (const char* table : {"lodr", "new"}) {
            SCOPED_TRACE(std::string(file) + "/" + table);
            EXPECT_EQ(listing(db, table), testing_support::readFile(fixturesDir() / "expected" / file / (std::string(table) + ".jsonl")));
        }
    }
}

TEST(JetLedgerFiles, TheBigLedgerReadsWhole) {
    jet::Database db = jet::Database::open(testing_support::fixture("tarv_big.mdb"));
    const std::string rows = listing(db, "lodr");
    const auto expected = fixturesDir() / "expected" / "tarv_big";
    // Keeps the listing up to and including its second newline, so the first two rows are compared
    // as text.
    EXPECT_EQ(rows.substr(0, rows.find('\n', rows.find('\n') + 1) + 1), testing_support::readFile(expected / "lodr.head.jsonl"));
    // Only the first 64 characters of the expected file are used: the digest without the file name
    // that follows it.
    EXPECT_EQ(sha256(rows), testing_support::readFile(expected / "lodr.jsonl.sha256").substr(0, 64));
    // The small table of the big file is still compared in full.
    EXPECT_EQ(listing(db, "new"), testing_support::readFile(expected / "new.jsonl"));
}

}  // namespace
