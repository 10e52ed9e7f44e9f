#pragma once

// The main window over a ledger held in memory behind the data module: rows
// are placed in the table before the module loads, and what the window sends
// back to the database is read from it afterwards.

#include "tests/platform/ui/app_fixture.h"

#include "data/error_display.h"
#include "ledger_window/main.h"
#include "store/dm.h"
#include "tests/platform/data/memory_database.h"

#include <QDir>
#include <memory>

namespace testing_support {

class MemoryLedgerFixture : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        db->tables.push_back(testing_support::ledgerTable());
        db->tables.push_back(testing_support::userTable());
        engine->files[QDir::current().absoluteFilePath(QStringLiteral("tarv.mdb"))] = db;
    }
    void TearDown() override
    {
        close();
        AppTest::TearDown();
    }

    // Lets go of the window, then of the data module.
    void close()
    {
        form.reset();
        module.reset();
    }

    std::shared_ptr<testing_support::MemoryDatabase> db = std::make_shared<testing_support::MemoryDatabase>();
    std::shared_ptr<testing_support::MemoryEngine> engine = std::make_shared<testing_support::MemoryEngine>();
    testing_support::ScopedMemoryEngine installed{engine};
    data::RecordingErrorDisplay loadErrors;
    data::ScopedErrorDisplay showingLoadErrors{&loadErrors};
    std::unique_ptr<Tdm2> module;
    std::unique_ptr<TForm1> form;
};

}  // namespace testing_support
