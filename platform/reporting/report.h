#pragma once

#include "reporting/generator.h"
#include "reporting/layout.h"
#include "reporting/preview_window.h"
#include "reporting/row_source.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QPrinter;
class QWidget;

namespace reporting {

// A report over a row source: previews it in its own window and prints it.
// Printing always walks the rows again, so it shows them as they are then.
class Report : public QObject {
    Q_OBJECT
public:
    // Shows the print dialog on a printer; false when the user cancels.
    using PrintDialog = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
    using ErrorDisplay = std::function<void(const QString& message)>;
    // Whether the program has been asked to end.
    using TerminationCheck = std::function<bool()>;

    Report(ReportLayout layout, RowSource& rows, QObject* owner = nullptr);
    ~Report() override;

    const ReportLayout& layout() const { return layout_; }
    PrinterSettings& printerSettings() { return layout_.printer; }
    void setDateText(ReportGenerator::DateText dateText) { dateText_ = std::move(dateText); }
    void setPrintDialog(PrintDialog dialog) { printDialog_ = std::move(dialog); }
    void setErrorDisplay(ErrorDisplay display) { showError_ = std::move(display); }
    // The wait for the preview to close also ends when this says so (besides
    // the application quitting).
    void setTerminationCheck(TerminationCheck check) { terminating_ = std::move(check); }

    // Opens the preview window and generates the pages into it, then waits
    // until the window is closed or the application quits. A failure of the
    // rows is thrown once the pages made before it are on view; the window
    // stays open.
    void preview();
    PreviewWindow* previewWindow() const { return preview_; }

    // Generates the pages again and sends them to the printer of the printer
    // settings; asks for a destination when there is none. Throws on failure.
    void print(QWidget* parent = nullptr);
    // The print dialog; confirmed choices are kept for the following prints.
    void printerSetup(QWidget* parent = nullptr);

    // Generates every page without showing anything.
    std::vector<RecordedPage> generatePages(GenerationMonitor& monitor);

signals:
    // The preview window exists and is shown; it has no page yet.
    void previewOpened(reporting::PreviewWindow* window);

private:
    void waitForPreviewToClose();

    ReportLayout layout_;
    RowSource& rows_;
    ReportGenerator::DateText dateText_;
    PrintDialog printDialog_;
    ErrorDisplay showError_;
    TerminationCheck terminating_;
    QPointer<PreviewWindow> preview_;
};

// The platform's own dialogs.
bool runSystemPrintDialog(QPrinter& printer, int pageCount, QWidget* parent);
void showErrorBox(const QString& message);

}  // namespace reporting
