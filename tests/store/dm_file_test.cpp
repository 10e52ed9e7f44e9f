// The data module over real database files: copies of the shared fixtures
// made by other programs, placed as "tarv.mdb" in the current folder.

#include "tests/support/current_folder.h"
#include "tests/support/shared_files.h"

#include "data/error_display.h"
#include "store/dm.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace data;

namespace {

// Each test gets its own empty current folder. Every error box shown while the test runs is
// recorded in `boxes` rather than displayed, for as long as `showing` lives. Members are built in
// declaration order and destroyed in reverse, so the recording display is removed before the
// folder is left.
class DataModuleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tdm2 opens "tarv.mdb" against the current folder. If the folder cannot be entered, the
        // ASSERT stops the test before its body runs.
        ASSERT_TRUE(folder.enter());
    }

    // Places a copy of a fixture (or nothing) as tarv.mdb.
    void place(const QString& fixture)
    {
        // QFile::copy does not overwrite an existing file, so any copy left from a previous case
        // is removed first.
        QFile::remove(path());
        // fixture() throws MissingSharedFile when the shared file is absent, so the failure names
        // the missing fixture.
        ASSERT_TRUE(QFile::copy(QString::fromStdString(testing_support::fixture(fixture.toStdString())), path())) << fixture.toStdString();
        // Owner read and write are set on the copy, so the module can write to it and later steps
        // can resize or rewrite it.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return folder.filePath("tarv.mdb"); }

    testing_support::TemporaryCurrentFolder folder;
    RecordingErrorDisplay boxes;
    ScopedErrorDisplay showing{&boxes};
};

// The fixtures are loaded one after another into the same folder. Each Tdm2 is freed at the end of
// its pass, before place() replaces the file under it. In every fixture the user table has 4 rows.
TEST_F(DataModuleFileTest, LoadsLedgerFilesWrittenByAnotherProgram)
{
    struct Case {
        const char* file;
        int rows;
    };
    for (const Case& c : {Case{"tarv_plain.mdb", 60}, Case{"tarv_pk.mdb", 300}, Case{"tarv_textidx.mdb", 300},
                          Case{"tarv_prc.mdb", 0}}) {
        place(c.file);
        // The list is cleared for each case, so a box from one fixture is never counted against
        // the next.
        boxes.shown.clear();
        Tdm2 module;
        // When a box appears, its first text is printed to show why loading failed.
        EXPECT_TRUE(boxes.shown.empty()) << c.file << ": " << (boxes.shown.empty() ? "" : boxes.shown[0].toStdString());
        ASSERT_TRUE(module.ADOQuery1->active()) << c.file;
        EXPECT_EQ(module.ADOQuery1->recordCount(), c.rows) << c.file;
        EXPECT_TRUE(module.ADOTable1->active()) << c.file;
        EXPECT_EQ(module.ADOTable1->recordCount(), 4) << c.file;
    }
}

TEST_F(DataModuleFileTest, FirstLedgerRowReadsExactly)
{
    place("tarv_plain.mdb");
    Tdm2 module;
    // {"合同号":"合同戊-02",...,"数量1":977,"收入":"75766.6882","数量2":964,"收汇":"6403.2981","汇率":"8.6513","支出":"29036.8137"}
    EXPECT_EQ(module.ADOQuery1DSDesigner6->asString(), u"合同戊-02"_qs);
    EXPECT_EQ(module.ADOQuery1DSDesigner7->asString(), u"卡35116564"_qs);
    EXPECT_EQ(module.ADOQuery1DSDesigner1->asInteger(), 977);
    // Currency values are compared as Bcd in units of 0.0001: 75766.6882 is Bcd{757666882} and
    // 8.6513 is Bcd{86513}.
    EXPECT_EQ(module.ADOQuery1DSDesigner2->asCurrency(), Bcd{757666882});
    EXPECT_EQ(module.ADOQuery1DSDesigner11->asCurrency(), Bcd{86513});
    // The display text keeps all four decimals, with no currency sign and no digit grouping.
    EXPECT_EQ(module.ADOQuery1DSDesigner2->displayText(), "75766.6882");
    // The operands are the first row's 数量1 (977) and 数量2 (964), so the expected value is 13.
    EXPECT_EQ(module.ADOQuery1Field2->asInteger(), 977 - 964);  // computed on fetch
    // Worked value: 977 × 75766.6882 = 74024054.3714, computed in double. EXPECT_DOUBLE_EQ allows
    // a few units in the last place.
    EXPECT_DOUBLE_EQ(module.ADOQuery1total->asFloat(), 977 * 75766.6882);
}

TEST_F(DataModuleFileTest, UserTableKeepsNullApartFromEmptyText)
{
    place("tarv_plain.mdb");
    Tdm2 module;
    data::Table& users = *module.ADOTable1;
    // There are two columns: the user name "us" and the password.
    ASSERT_EQ(users.fieldCount(), 2);
    EXPECT_EQ(users.field(0).fieldName(), "us");
    EXPECT_EQ(users.field(0).asString(), "admin");
    users.next();
    // The second row holds an empty string, which is a value and not NULL.
    EXPECT_EQ(users.field(1).value(), Value(QString("")));  // Guest: a zero-length password
    EXPECT_TRUE(users.locate("us", QString("nopass")));
    // The "nopass" row holds NULL, unlike the empty text checked above.
    EXPECT_TRUE(isNull(users.field(1).value()));
    EXPECT_TRUE(users.locate("us", u"张三"_qs));
    EXPECT_EQ(users.field(1).asString(), u"密码123"_qs);
    // A failed locate leaves the cursor where it was, on the row found for 张三, as the next check
    // shows.
    EXPECT_FALSE(users.locate("us", QString("nobody")));
    EXPECT_EQ(users.field(0).asString(), u"张三"_qs);
}

// Four kinds of file that cannot be opened each give three identical boxes that name the path. The
// connection and both datasets stay closed, and the file's bytes stay as they were. The in-memory
// test counts three connect attempts in the missing case.
TEST_F(DataModuleFileTest, DatabasesThatCannotBeOpenedGiveThreeBoxes)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"missing", [&] { QFile::remove(path()); }},
        {"not a database",
         [&] {
             // 8192 bytes of 'x' give a file that is present but has no database header.
             QFile f(path());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         }},
        {"Jet 3", [&] { place("gbk97.mdb"); }},
        {"truncated",
         [&] {
             place("tarv_plain.mdb");
             QFile f(path());
             // Resizing by name truncates the fixture copy to its first 5000 bytes.
             ASSERT_TRUE(f.resize(5000));
         }},
    };
    for (const Case& c : cases) {
        // Each case starts with no file, so one case's leftovers never reach the next.
        QFile::remove(path());
        // An ASSERT inside prepare returns only from the lambda. A failure there is recorded, but
        // the loop still builds the module.
        c.prepare();
        // An absent file reads as an empty array. For "missing", the later comparison therefore
        // only shows that nothing with content was written.
        const QByteArray before = [&] {
            QFile f(path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        boxes.shown.clear();
        {
            // The inner scope frees the module before the file is reread, so the comparison sees
            // the file as the module left it.
            Tdm2 module;
            ASSERT_EQ(boxes.shown.size(), 3u) << c.name;
            EXPECT_EQ(boxes.shown[1], boxes.shown[0]) << c.name;
            EXPECT_EQ(boxes.shown[2], boxes.shown[0]) << c.name;
            EXPECT_TRUE(boxes.shown[0].contains(path())) << c.name << ": " << boxes.shown[0].toStdString();
            EXPECT_FALSE(module.ADOConnection1->connected());
            EXPECT_FALSE(module.ADOQuery1->active());
            EXPECT_FALSE(module.ADOTable1->active());
        }
        QFile f(path());
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), before) << c.name << ": file changed";
    }
}

// tarv_pk.mdb is 4096 bytes shorter. Loading reports the damage in a single box and keeps the
// ledger query closed, while the user table still opens. The file stays byte-identical.
TEST_F(DataModuleFileTest, ALedgerCutShortAtAPageBoundaryIsReportedAsDamagedAtStart)
{
    place("tarv_pk.mdb");  // its last page holds ledger rows
    {
        QFile f(path());
        // size() on an unopened QFile reads the size on disk, so exactly one 4096-byte page is cut
        // from the end.
        ASSERT_TRUE(f.resize(f.size() - 4096));
    }
    const QByteArray before = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Tdm2 module;
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The box carries the damage wording as well as the path.
    EXPECT_TRUE(boxes.shown[0].contains(u"已损坏"_qs)) << boxes.shown[0].toStdString();
    EXPECT_TRUE(boxes.shown[0].contains(path())) << boxes.shown[0].toStdString();
    EXPECT_FALSE(module.ADOQuery1->active()) << "an empty ledger shown in place of the lost rows";
    EXPECT_TRUE(module.ADOTable1->active());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// alltypes.mdb opens but holds neither table. Each table gives its own box, ledger first and users
// second, while the connection stays up.
TEST_F(DataModuleFileTest, ADatabaseWithoutTheTwoTablesGivesABoxForEach)
{
    place("alltypes.mdb");
    Tdm2 module;
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[0].contains("lodr")) << boxes.shown[0].toStdString();
    EXPECT_TRUE(boxes.shown[1].contains("new")) << boxes.shown[1].toStdString();
    EXPECT_TRUE(module.ADOConnection1->connected());
    EXPECT_FALSE(module.ADOQuery1->active());
    EXPECT_FALSE(module.ADOTable1->active());
}

TEST_F(DataModuleFileTest, SearchByContractNumberThroughAParameter)
{
    place("tarv_plain.mdb");
    Tdm2 module;
    data::Query& q = *module.ADOQuery1;
    // The query is closed before its SQL changes, and clearSql before addSql replaces the text
    // instead of appending to it.
    q.close();
    q.clearSql();
    q.addSql(u"select * from lodr where 合同号 = :ht"_qs);
    // The named parameter :ht is bound by name, without the colon.
    q.setParameter("ht", u"合同戊-02"_qs);
    q.open();
    ASSERT_GT(q.recordCount(), 0);
    // Every row from first to eof is checked. The module's field object still reads 合同号 after the
    // query is reopened with new SQL.
    for (q.first(); !q.eof(); q.next()) EXPECT_EQ(module.ADOQuery1DSDesigner6->asString(), u"合同戊-02"_qs);
    q.close();
    q.clearSql();
    q.addSql(u"select sum(数量1) as 合计1 from lodr group by n"_qs);
    EXPECT_THROW(q.execSql(), Error);  // n is no column: the database refuses it
    EXPECT_FALSE(q.active());
}

// execSql runs a statement that returns no rows and leaves the query inactive. A fresh select then
// sees an empty ledger, with bof and eof both true.
TEST_F(DataModuleFileTest, ExecSqlRunsADeleteOfEveryRow)
{
    place("tarv_plain.mdb");
    Tdm2 module;
    data::Query& q = *module.ADOQuery1;
    q.close();
    q.clearSql();
    q.addSql("delete * from lodr");
    q.execSql();
    EXPECT_FALSE(q.active());
    // The query is already inactive here, and close() on it is expected not to throw.
    q.close();
    q.clearSql();
    q.addSql("select * from lodr");
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(q.bof() && q.eof());
}

}  // namespace

namespace {

// Three module lifetimes insert a row, edit it, then delete it. Each new Tdm2 rereads the file, so
// every step is checked on disk, and the count returns to 300.
TEST_F(DataModuleFileTest, PostedRowsReachTheFileAndSurviveAReopen)
{
    place("tarv_pk.mdb");
    {
        Tdm2 module;
        data::Query& q = *module.ADOQuery1;
        q.insert();
        module.ADOQuery1DSDesigner6->setText("HT-NEW");
        // setText parses by field type: "5" becomes an integer and "12.5" a currency.
        module.ADOQuery1DSDesigner1->setText("5");
        module.ADOQuery1DSDesigner2->setText("12.5");
        q.post();
        // The total is computed when the row is posted: 5 × 12.5 = 62.5, which is exact in double.
        EXPECT_EQ(module.ADOQuery1total->asFloat(), 62.5);
        // 300 rows from the fixture plus the new one.
        EXPECT_EQ(q.recordCount(), 301);
    }
    {
        Tdm2 module;
        data::Query& q = *module.ADOQuery1;
        EXPECT_EQ(q.recordCount(), 301);
        ASSERT_TRUE(q.locate(u"合同号"_qs, QString("HT-NEW")));
        EXPECT_EQ(module.ADOQuery1DSDesigner1->asInteger(), 5);
        // 12.5 in units of 0.0001 is Bcd{125000}.
        EXPECT_EQ(module.ADOQuery1DSDesigner2->asCurrency(), Bcd{125000});
        EXPECT_TRUE(module.ADOQuery1DSDesigner7->isNull());  // never written, never sent
        // Only the card number is changed on the row that now exists.
        q.edit();
        module.ADOQuery1DSDesigner7->setText("K-1");
        q.post();
    }
    {
        Tdm2 module;
        data::Query& q = *module.ADOQuery1;
        ASSERT_TRUE(q.locate(u"合同号"_qs, QString("HT-NEW")));
        EXPECT_EQ(module.ADOQuery1DSDesigner7->asString(), "K-1");
        // The delete needs no post; the next module reads its result from the file.
        q.deleteRecord();
    }
    Tdm2 module;
    EXPECT_EQ(module.ADOQuery1->recordCount(), 300);
    EXPECT_FALSE(module.ADOQuery1->locate(u"合同号"_qs, QString("HT-NEW")));
}

// In tarv_prc.mdb writes to lodr are refused. A refused post throws and keeps the dataset in
// Insert with the typed value, so the user can still cancel, and the file stays byte-identical.
TEST_F(DataModuleFileTest, APostTheEngineRefusesKeepsTheTypedValues)
{
    place("tarv_prc.mdb");  // its index order cannot be reproduced: writes to lodr are refused
    const QByteArray before = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Tdm2 module;
    data::Query& q = *module.ADOQuery1;
    q.insert();
    module.ADOQuery1DSDesigner6->setText("HT-X");
    try {
        q.post();
        ADD_FAILURE() << "the post went through";
    } catch (const Error& e) {
        // Messages made by the dataset begin with its component name, as in the in-memory cases;
        // the engine's own message must not.
        EXPECT_FALSE(e.message().startsWith("ADOQuery1")) << e.message().toStdString();  // the engine's own words
    }
    EXPECT_EQ(q.state(), DatasetState::Insert);
    EXPECT_EQ(module.ADOQuery1DSDesigner6->asString(), "HT-X");
    // Cancel drops the unsaved row, and this fixture's ledger has no rows, so the count is 0.
    q.cancel();
    EXPECT_EQ(q.recordCount(), 0);
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A second connection with its own handle changes the first row's card number. The module's later
// post and delete on that row both throw instead of overwriting, and a reread shows the other
// program's value.
TEST_F(DataModuleFileTest, ARowChangedByAnotherProgramIsRefusedNotOverwritten)
{
    place("tarv_plain.mdb");
    Tdm2 module;
    data::Query& mine = *module.ADOQuery1;

    // Another program, with a handle of its own, changes the first row.
    {
        // Its own names and a copy of the module's connection string make a second, separate
        // session on the same file.
        data::Connection other(QStringLiteral("other"));
        other.setConnectionString(module.ADOConnection1->connectionString().toString());
        data::Query theirs(QStringLiteral("theirs"));
        theirs.setConnection(&other);
        theirs.addSql("select * from lodr");
        theirs.open();
        // Right after open the cursor is on the first row, the same row the module's query is on.
        theirs.edit();
        theirs.fieldByName(u"卡号"_qs).setText("theirs");
        // Leaving the block destroys the query before its connection, the reverse of declaration
        // order.
        theirs.post();
    }

    mine.edit();
    module.ADOQuery1DSDesigner7->setText("mine");
    EXPECT_THROW(mine.post(), Error);
    // The refused post keeps the Edit state and the typed text, as a refused insert does.
    EXPECT_EQ(mine.state(), DatasetState::Edit);
    EXPECT_EQ(module.ADOQuery1DSDesigner7->asString(), "mine");
    mine.cancel();
    // After cancel, the delete starts from browse state, and it is refused too because the row on
    // file has changed.
    EXPECT_THROW(mine.deleteRecord(), Error);

    Tdm2 reread;
    EXPECT_EQ(reread.ADOQuery1DSDesigner7->asString(), "theirs");
    // 60 rows and the other program's card show that neither the post nor the delete reached the
    // file.
    EXPECT_EQ(reread.ADOQuery1->recordCount(), 60);
}

}  // namespace

namespace {

// Freeing the module while it is editing or inserting discards the pending change: neither the
// typed card nor the unsaved row reaches the file.
TEST_F(DataModuleFileTest, EndingWhileEditingOrInsertingWritesNothing)
{
    place("tarv_plain.mdb");
    QString cardBefore;
    {
        Tdm2 module;
        // The card number is read before editing so it can be compared after the module is freed.
        cardBefore = module.ADOQuery1DSDesigner7->asString();
        module.ADOQuery1->edit();
        module.ADOQuery1DSDesigner7->setText("typed");
    }
    {
        Tdm2 module;
        module.ADOQuery1->insert();
        module.ADOQuery1DSDesigner6->setText("HT-UNSAVED");
    }
    Tdm2 module;
    EXPECT_EQ(module.ADOQuery1DSDesigner7->asString(), cardBefore);
    EXPECT_EQ(module.ADOQuery1->recordCount(), 60);
}

}  // namespace
