#pragma once

// The printed ledger report: a landscape A4 listing of the ledger query's
// rows under a title and a two-level column heading, with a summary of the
// report date, the number of rows and the page number.

#include "report/dataset_rows.h"
#include "reporting/report.h"

#include <memory>

class QWidget;

class Tqr1 : public reporting::Report {
    Q_OBJECT
public:
    // Reads the layout and binds it to the dataset it names (dm2's ledger
    // query); throws when the data module does not exist.
    explicit Tqr1(QObject* owner);
    ~Tqr1() override;

private:
    Tqr1(const reporting::ReportLayout& stored, QObject* owner);
    Tqr1(std::unique_ptr<DatasetRows> rows, const reporting::ReportLayout& stored, QObject* owner);

    std::unique_ptr<DatasetRows> rows_;
};

// The report layout as stored with the program's forms.
reporting::ReportLayout ledgerReportLayout();

// The print button: builds a new report over the ledger query, previews it and
// returns once its preview window has closed (or the program is ending). With
// a preview of an earlier press still open, brings that one to the front.
void runLedgerReport(QWidget* owner);
