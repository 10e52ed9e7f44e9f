#pragma once

// The main window over a small ledger held in memory behind the data
// module: every page, the grids and the search work on it as on a file.

#include "tests/ledger_window/memory_ledger_fixture.h"

#include <QTest>

namespace testing_support {

class LedgerWindowTest : public MemoryLedgerFixture {
protected:
    void SetUp() override
    {
        MemoryLedgerFixture::SetUp();
        for (const QVariant& contract : initialContracts()) addRow(contract);
        module = std::make_unique<Tdm2>();
        form = std::make_unique<TForm1>(nullptr);
    }

    // The contract numbers of the rows at start; an invalid QVariant is a
    // row without one.
    virtual QList<QVariant> initialContracts() const
    {
        return {QStringLiteral("HT-1"), QStringLiteral("HT-2"), QStringLiteral("HT-1"), QStringLiteral("HT-4")};
    }

    void addRow(const QVariant& contract, std::int32_t quantity = 10)
    {
        std::vector<std::pair<QString, data::Value>> row = {{QStringLiteral("数量1"), quantity},
                                                            {QStringLiteral("收入"), data::Bcd{25'0000}}};
        if (contract.isValid()) row.emplace_back(QStringLiteral("合同号"), contract.toString());
        db->table(QStringLiteral("lodr")).addByName(row);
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
};

}  // namespace testing_support
