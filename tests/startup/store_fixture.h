#pragma once

#include "tests/platform/ui/app_fixture.h"
#include "tests/support/current_folder.h"
#include "tests/support/shared_files.h"

#include "startup/login.h"
#include "store/dm.h"
#include "tests/platform/data/memory_database.h"

#include <QDir>
#include <QFile>

namespace testing_support {

// A test that starts in an empty folder of its own, where the program looks
// for "tarv.mdb", with the application prepared as at start-up.
class StoreTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(folder.enter());
        app->initialize();
    }

    // Places a copy of a ledger file made by another program as tarv.mdb.
    void placeFixture(const char* name)
    {
        const QString target = folder.filePath(QStringLiteral("tarv.mdb"));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture(name)), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Serves tarv.mdb from memory instead, with the ledger and user tables
    // given (the user table's rows as us/pw pairs).
    std::shared_ptr<testing_support::MemoryDatabase> placeInMemory(
        const std::vector<std::pair<data::Value, data::Value>>& users, int ledgerRows = 0)
    {
        auto database = std::make_shared<testing_support::MemoryDatabase>();
        database->tables.push_back(testing_support::ledgerTable());
        database->tables.push_back(testing_support::userTable());
        for (int i = 0; i < ledgerRows; ++i) {
            database->table(QStringLiteral("lodr")).addByName({{QStringLiteral("合同号"), QStringLiteral("HT-%1").arg(i + 1)}});
        }
        for (const auto& [name, password] : users)
            database->table(QStringLiteral("new")).add({name, password});
        engine->files[QDir::current().absoluteFilePath(QStringLiteral("tarv.mdb"))] = database;
        memory = std::make_unique<testing_support::ScopedMemoryEngine>(engine);
        return database;
    }

    void createStoreAndLogin()
    {
        app->createForm(dm2);
        app->createForm(denglu);
    }

    TemporaryCurrentFolder folder;
    std::shared_ptr<testing_support::MemoryEngine> engine = std::make_shared<testing_support::MemoryEngine>();
    std::unique_ptr<testing_support::ScopedMemoryEngine> memory;
};

}  // namespace testing_support
