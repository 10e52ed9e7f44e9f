// jettool's reading commands as the scripts and benchmarks call them.

#include "fixture_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct Outcome {
    int status;
    std::string output;  // standard output and error together
};

Outcome jettool(const std::string& arguments) {
    Outcome outcome{-1, ""};
    FILE* pipe = popen((std::string(JETTOOL_PATH) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

TEST(Jettool, DumpsTablesAsTheReferenceDumps) {
    const auto dump = jettool("dump " + quoted(jet_test::fixture("tarv_plain")) + " lodr");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output, jet_test::readFile(jet_test::fixturesDir() / "expected/tarv_plain/lodr.csv"));
}

TEST(Jettool, ListsTablesAndTheirSchema) {
    const auto tables = jettool("tables " + quoted(jet_test::fixture("tarv_pk")));
    EXPECT_EQ(tables.status, 0);
    EXPECT_EQ(tables.output, "lodr\nnew\n");
    const auto schema = jettool("schema " + quoted(jet_test::fixture("tarv_pk")) + " lodr");
    EXPECT_EQ(schema.status, 0);
    EXPECT_NE(schema.output.find("column 12 汇率 Decimal(18,4)"), std::string::npos) << schema.output;
    EXPECT_NE(schema.output.find("index PrimaryKey primary key unique required (ID)"), std::string::npos);
}

TEST(Jettool, ReportsFailuresWithAMessageAndAStatus) {
    const auto jet3 = jettool("tables " + quoted(jet_test::fixture("nwind97")));
    EXPECT_EQ(jet3.status, 1);
    EXPECT_NE(jet3.output.find("Jet 3"), std::string::npos) << jet3.output;
    const auto noTable = jettool("dump " + quoted(jet_test::fixture("tarv_pk")) + " nosuch");
    EXPECT_EQ(noTable.status, 1);
    EXPECT_NE(noTable.output.find("nosuch"), std::string::npos);
    EXPECT_EQ(jettool("frobnicate").status, 2);
    EXPECT_EQ(jettool("dump onlyonearg").status, 2);
}

}  // namespace
