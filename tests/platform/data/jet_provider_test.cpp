// The Jet provider over a copy of a real ledger file: the engine's refusals
// of a statement reach the datasets in the program's own words.

#include "tests/support/shared_files.h"

#include "data/data_access.h"
#include "data/field.h"
#include "data/jet_provider.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(JetProvider, RefusedStatementsAreWordedForTheUser)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The test works on a copy in a temporary folder, which is removed with the QTemporaryDir, so
    // the fixture itself is never touched.
    const std::filesystem::path path = folder.filePath("tarv.mdb").toStdString();
    std::filesystem::copy_file(testing_support::fixture("tarv_plain.mdb"), path);
    // Gives the copy owner read and write permission before it is opened.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    data::DataAccessLayer layer;
    data::registerJetProvider(layer);
    data::ConnectRequest request;
    request.path = QString::fromStdString(path.string());
    // The engine is found by the Jet provider's name, which only exists after registerJetProvider
    // has run.
    const auto session = layer.engineFor(data::kJetProviderName)->connect(request);

    struct Case {
        const char* statement;
        data::StatementParameters parameters;
        QString message;
    };
    // A parameter with no value and a condition on an unknown column both get the same
    // missing-parameter message. An unknown table is named in the message. An order by clause is
    // refused as unsupported, quoting the whole statement.
    const Case cases[] = {
        {"select * from lodr where 合同号 = :p", {}, QStringLiteral("至少一个参数没有被指定值")},
        {"select * from lodr where nosuch = :p", {{QStringLiteral("p"), QStringLiteral("x")}},
         QStringLiteral("至少一个参数没有被指定值")},
        {"select * from nosuch where 合同号 = :p", {{QStringLiteral("p"), QStringLiteral("x")}},
         QStringLiteral("找不到输入表或查询 'nosuch'。确定它是否存在，以及它的名称的拼写是否正确")},
        {"select * from lodr order by 日期", {}, QStringLiteral("不支持的 SQL 语句: select * from lodr order by 日期")},
    };
    for (const Case& c : cases) {
        try {
            session->query(QString::fromUtf8(c.statement), c.parameters);
            // ADD_FAILURE keeps the loop going, so every statement is tried even if one runs.
            ADD_FAILURE() << c.statement << ": ran";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), c.message) << c.statement;
        }
    }
    // A statement that returns no rows is refused in the same words.
    try {
        session->execute(QStringLiteral("drop table lodr"), {});
        ADD_FAILURE() << "drop ran";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("不支持的 SQL 语句: drop table lodr"));
    }
}

}  // namespace
