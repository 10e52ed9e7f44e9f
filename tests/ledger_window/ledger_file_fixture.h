#pragma once

// The main window over a real ledger file made by the file engine in a
// folder of the test's own.

#include "tests/platform/ui/app_fixture.h"
#include "tests/support/current_folder.h"

#include "data/error_display.h"
#include "jet/database_creator.h"
#include "ledger_window/main.h"
#include "store/dm.h"
#include "tools/ledger_demo.h"

#include <memory>
#include <vector>

namespace testing_support {

class LedgerFileFixture : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(folder.enter());
    }
    void TearDown() override
    {
        close();
        AppTest::TearDown();
    }

    // Creates tarv.mdb in the folder with the ledger and user tables and
    // these ledger rows.
    void createLedgerFile(const std::vector<jet::ColumnValues>& ledgerRows)
    {
        jet::DatabaseCreator creator(folder.filePath(QStringLiteral("tarv.mdb")).toStdString());
        creator.addTable(jettool::ledgerTable());
        creator.addTable(jettool::userTable());
        for (const jet::ColumnValues& row : ledgerRows)
            creator.insertRow("lodr", row);
        creator.commit();
    }

    // Lets go of the window and the data module, and so of the file.
    void close()
    {
        form.reset();
        module.reset();
    }

    TemporaryCurrentFolder folder;
    data::RecordingErrorDisplay loadErrors;
    data::ScopedErrorDisplay showingLoadErrors{&loadErrors};
    std::unique_ptr<Tdm2> module;
    std::unique_ptr<TForm1> form;
};

}  // namespace testing_support
