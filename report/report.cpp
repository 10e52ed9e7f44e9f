/*
 * Builds the ledger report from its stored layout, binds it to the dataset that the layout names
 * in the data module, and previews it from the print button. Construction passes through three
 * constructors so that the row source exists before the base report takes a reference to it; rows_
 * then owns it. runLedgerReport keeps one report per owner and, after a failure, ties the report's
 * lifetime to its still-open preview window.
 */
#include "report/report.h"

#include "data/clock.h"
#include "data/date_text.h"
#include "data/error_display.h"
#include "reporting/layout_reader.h"
#include "reporting/preview_window.h"
#include "store/dm.h"
#include "ui/application.h"

#include <QDate>
#include <QWidget>

namespace {

QString todayInShortDateFormat()
{
    const data::RegionalSettings& settings = data::regionalSettings();
    return data::formatWithPattern(data::toDateTime(data::currentDate(), QTime(0, 0)),
                                   settings.shortDateFormat, settings);
}

// The ledger query, as the layout names it through the data module.
data::Dataset& layoutDataset(const reporting::ReportLayout& layout)
{
    // For "dm2.ADOQuery1" the component is "ADOQuery1"; a first part other than dm2, or no dm2 at
    // all, gives no dataset and throws.
    const QString component = layout.dataSet.section(u'.', 1);
    data::Dataset* dataset = dm2 && layout.dataSet.section(u'.', 0, 0) == QLatin1String("dm2")
                                 ? dm2->findDataset(component)
                                 : nullptr;
    if (!dataset)
        throw data::Error(QStringLiteral("%1: 数据模块未创建").arg(layout.dataSet));
    return *dataset;
}

QString messageOf(const std::exception& e)
{
    // data::Error carries its own message; other exceptions fall back to what().
    if (const auto* error = dynamic_cast<const data::Error*>(&e))
        return error->message();
    return QString::fromStdString(e.what());
}

}  // namespace

reporting::ReportLayout ledgerReportLayout()
{
    return reporting::readLayoutFile(QStringLiteral(":/forms/report/tqr1.json"));
}

Tqr1::Tqr1(QObject* owner) : Tqr1(ledgerReportLayout(), owner) {}

Tqr1::Tqr1(const reporting::ReportLayout& stored, QObject* owner)
    : Tqr1(std::make_unique<DatasetRows>(layoutDataset(stored)), stored, owner)
{
}

Tqr1::Tqr1(std::unique_ptr<DatasetRows> rows, const reporting::ReportLayout& stored, QObject* owner)
    : reporting::Report(stored, *rows, owner), rows_(std::move(rows))
{
    setObjectName(layout().name);
    setDateText(todayInShortDateFormat);
    setErrorDisplay(data::showError);
    setTerminationCheck([] {
        const ui::Application* app = ui::Application::instance();
        return app && app->terminated();
    });
}

Tqr1::~Tqr1() = default;

void runLedgerReport(QWidget* owner)
{
    // Only a direct child Tqr1 counts; if it has no preview window, the press does nothing.
    if (auto* earlier = owner->findChild<Tqr1*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (QWidget* window = earlier->previewWindow()) {
            window->raise();
            window->activateWindow();
        }
        return;
    }
    auto* report = new Tqr1(owner);
    try {
        report->preview();
    } catch (const std::exception& e) {
        data::showError(messageOf(e));
        // The preview stays open with the pages made so far; the report goes with it.
        if (QWidget* window = report->previewWindow()) {
            QObject::connect(window, &QObject::destroyed, report, &QObject::deleteLater);
            return;
        }
    }
    // Reached after a normal preview, or after a failure that left no window to hold the report.
    delete report;
}
