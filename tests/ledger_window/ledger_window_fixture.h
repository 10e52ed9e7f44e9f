#pragma once

// The main window over a small ledger held in memory behind the data
// module: every page, the grids and the search work on it as on a file.

#include "../platform/ui/app_fixture.h"

#include "data/error_display.h"
#include "main.h"
#include "memory_database.h"
#include "store/dm.h"

#include <QDir>
#include <QTest>
#include <memory>

namespace testing_ui {

class LedgerWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        db->tables.push_back(testing_support::ledgerTable());
        db->tables.push_back(testing_support::userTable());
        for (const QVariant& contract : initialContracts()) addRow(contract);
        engine->files[QDir::current().absoluteFilePath("tarv.mdb")] = db;
        module = std::make_unique<Tdm2>();
        form = std::make_unique<TForm1>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        module.reset();
        AppTest::TearDown();
    }

    // The contract numbers of the rows at start; an invalid QVariant is a
    // row without one.
    virtual QList<QVariant> initialContracts() const
    {
        return {QStringLiteral("HT-1"), QStringLiteral("HT-2"), QStringLiteral("HT-1"), QStringLiteral("HT-4")};
    }

    void addRow(const QVariant& contract, std::int32_t quantity = 10)
    {
        std::vector<data::Value> row(13);
        if (contract.isValid()) row[0] = contract.toString();
        row[7] = quantity;
        row[8] = data::Bcd{25'0000};
        db->table(QStringLiteral("lodr")).add(row);
    }

    data::Query& query() { return *module->ADOQuery1; }

    // The contract numbers the ledger query holds now, in its order.
    QStringList contractsShown()
    {
        QStringList contracts;
        if (!query().active()) return contracts;
        for (int row = 0; row < query().recordCount(); ++row) {
            const data::Value v = query().valueAt(row, 0);
            contracts << (std::holds_alternative<QString>(v) ? std::get<QString>(v) : QStringLiteral("<null>"));
        }
        return contracts;
    }

    // Shows the window and makes it the active one, as the user sees it.
    void showWindow()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    std::shared_ptr<testing_support::MemoryDatabase> db = std::make_shared<testing_support::MemoryDatabase>();
    std::shared_ptr<testing_support::MemoryEngine> engine = std::make_shared<testing_support::MemoryEngine>();
    testing_support::ScopedMemoryEngine installed{engine};
    data::RecordingErrorDisplay loadErrors;
    data::ScopedErrorDisplay showingLoadErrors{&loadErrors};
    std::unique_ptr<Tdm2> module;
    std::unique_ptr<TForm1> form;
};

}  // namespace testing_ui
