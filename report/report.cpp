#include "report.h"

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
    return data::formatWithPattern(data::toDateTime(QDate::currentDate(), QTime(0, 0)),
                                   settings.shortDateFormat, settings);
}

QString messageOf(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const data::Error*>(&e))
        return error->message();
    return QString::fromStdString(e.what());
}

}  // namespace

reporting::ReportLayout ledgerReportLayout()
{
    return reporting::readLayoutFile(QStringLiteral(":/forms/report/tqr1.json"));
}

Tqr1::Tqr1(QObject* owner) : Tqr1(std::make_unique<DatasetRows>(*dm2->ADOQuery1), owner) {}

Tqr1::Tqr1(std::unique_ptr<DatasetRows> rows, QObject* owner)
    : reporting::Report(ledgerReportLayout(), *rows, owner), rows_(std::move(rows))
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
    delete report;
}
