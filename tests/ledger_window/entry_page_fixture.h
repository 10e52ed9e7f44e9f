#pragma once

// The entry page's tests: the main window over a ledger held in memory,
// with the beeps it gives counted.

#include "tests/ledger_window/memory_ledger_fixture.h"

#include "data/dataset.h"
#include "data/regional_settings.h"
#include "ui/beep.h"

#include <QTest>

namespace testing_support {

// Types `text` key by key; characters beyond ASCII come as the key events of
// an input that types them directly.
inline void type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), {});
        }
    }
}

// Enters the edit as Tab would and replaces its text by typing.
inline void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    type(edit, text);
}

struct LedgerRowValues {
    QString contract;
    QString card;
    std::optional<std::int32_t> stockInQuantity;
    std::optional<std::int64_t> stockInPriceTenThousandths;
};

class EntryPageTest : public testing_support::MemoryLedgerFixture {
protected:
    void SetUp() override
    {
        MemoryLedgerFixture::SetUp();
        data::setRegionalSettings(data::RegionalSettings::chinesePrc());
        beeps = 0;
        previousBeep = ui::setBeepSound([] { ++beeps; });
    }

    void TearDown() override
    {
        close();   // closing may still beep: count it as the test's own
        ui::setBeepSound(previousBeep);
        MemoryLedgerFixture::TearDown();
    }

    void addRow(const LedgerRowValues& row)
    {
        std::vector<data::Value> values(13);
        values[0] = row.contract;
        values[3] = row.card;
        if (row.stockInQuantity)
            values[7] = *row.stockInQuantity;
        if (row.stockInPriceTenThousandths)
            values[8] = data::Bcd{*row.stockInPriceTenThousandths};
        db->table(QStringLiteral("lodr")).add(values);
    }

    // Loads the data module and shows the main window, active.
    void openWindow()
    {
        module = std::make_unique<Tdm2>();
        form = std::make_unique<TForm1>(nullptr);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    data::Dataset& ledger() { return *module->ADOQuery1; }

    // The stored value of a column of the ledger table's row `row`.
    const data::Value& stored(int row, int column)
    {
        return db->table(QStringLiteral("lodr")).rows.at(static_cast<size_t>(row)).values.at(static_cast<size_t>(column));
    }

    QString lastBoxText() const { return boxes.shown.empty() ? QString() : boxes.shown.back().text; }

    inline static int beeps = 0;
    ui::BeepSound previousBeep = nullptr;
};

}  // namespace testing_support
