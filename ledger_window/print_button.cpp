// The print page's print button: previews the ledger query as the printed
// report; returns once the preview has closed.

#include "ledger_window/main.h"

#include "report/report.h"

void TForm1::BitBtn21Click()
{
    runLedgerReport(this);
}
