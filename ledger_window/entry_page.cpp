// The entry page: the twelve edits of a ledger row and the six record
// buttons, laid out in forms/entry_page.ui, and the add-record mouse step.

#include "ledger_window/main.h"

#include "data/dataset.h"
#include "data/field.h"

#include <QLabel>

void TForm1::setUpEntryPage()
{
    Ui::EntryPage::setupUi(TabSheet1);
    for (ui::DBEdit* edit : TabSheet1->findChildren<ui::DBEdit*>()) {
        if (edit->property("DataSource").toString() == DataSource1.name())
            edit->setDataSource(&DataSource1);
    }
}

// Labels are as wide as their text in the window's font, which the layout
// binding sets.
void TForm1::fitEntryPageLabels()
{
    for (QLabel* label : TabSheet1->findChildren<QLabel*>())
        label->adjustSize();
}

// After any use of the add-record button with the mouse the user types on
// from the contract number, at the top left of the page.
void TForm1::BitBtn5MouseUp(QObject* /*Sender*/, Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/,
                            int /*X*/, int /*Y*/)
{
    // The card number of the row now current goes back into its edit: after
    // a click that is the new, empty row, so nothing carries over; after a
    // release without an insert it drops what was typed there and not written.
    data::Dataset* ledger = DataSource1.dataSet();
    if (ledger && ledger->active())
        DBEdit1->showUnchanged(ledger->fieldByName(QStringLiteral("卡号")).asString());
    DBEdit4->setFocus(Qt::OtherFocusReason);
}
