// jettool's reading commands as the scripts and benchmarks call them.

#include "support/shared_files.h"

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
    const auto dump = jettool("dump " + quoted(testing_support::fixture("tarv_plain.mdb")) + " lodr");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output, testing_support::readFile(testing_support::fixturesDir() / "expected/tarv_plain/lodr.csv"));
}

TEST(Jettool, ListsTablesAndTheirSchema) {
    const auto tables = jettool("tables " + quoted(testing_support::fixture("tarv_pk.mdb")));
    EXPECT_EQ(tables.status, 0);
    EXPECT_EQ(tables.output, "lodr\nnew\n");
    const auto schema = jettool("schema " + quoted(testing_support::fixture("tarv_pk.mdb")) + " lodr");
    EXPECT_EQ(schema.status, 0);
    EXPECT_NE(schema.output.find("column 12 汇率 Decimal(18,4)"), std::string::npos) << schema.output;
    EXPECT_NE(schema.output.find("index PrimaryKey primary key unique required (ID)"), std::string::npos);
}

TEST(Jettool, ReportsFailuresWithAMessageAndAStatus) {
    const auto jet3 = jettool("tables " + quoted(testing_support::fixture("nwind97.mdb")));
    EXPECT_EQ(jet3.status, 1);
    EXPECT_NE(jet3.output.find("Jet 3"), std::string::npos) << jet3.output;
    const auto noTable = jettool("dump " + quoted(testing_support::fixture("tarv_pk.mdb")) + " nosuch");
    EXPECT_EQ(noTable.status, 1);
    EXPECT_NE(noTable.output.find("nosuch"), std::string::npos);
    EXPECT_EQ(jettool("frobnicate").status, 2);
    EXPECT_EQ(jettool("dump onlyonearg").status, 2);
}

}  // namespace
