// The print page's print button: previews the ledger query as the printed
// report; returns once the preview has closed.

#include "main.h"

#include "report.h"

void TForm1::BitBtn21Click()
{
    runLedgerReport(this);
}
