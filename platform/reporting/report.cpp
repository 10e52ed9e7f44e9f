/*
 * Runs a report's two paths. preview generates pages into a PreviewWindow while letting events
 * run, then waits in a nested loop until the window goes; print asks for a destination when none
 * is set, generates the pages again under a modal progress dialog and hands them to printPages.
 * The generator reports to one of two monitors, which decide how progress shows and whether
 * generation is cancelled.
 */
#include "reporting/report.h"

#include "reporting/preview_window.h"
#include "reporting/printing.h"
#include "reporting/progress_text.h"

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>

namespace reporting {
namespace {

// Lets the windows run between rows; closing the preview cancels.
class PreviewMonitor : public GenerationMonitor {
public:
    explicit PreviewMonitor(PreviewWindow* window) : window_(window) {}
    void letMessagesRun() override { QCoreApplication::processEvents(); }
    // Generation stops once the window is deleted or has started closing.
    bool cancelled() const override { return !window_ || window_->isClosing(); }
    void progress(int percent) override
    {
        // Only a rise of at least five points, or a clear at 0 or 100, reaches the label.
        if (const auto text = progressText_.update(percent); text && window_)
            window_->setProgressText(*text);
    }

private:
    QPointer<PreviewWindow> window_;
    ProgressText progressText_;
};

// The small progress window shown while pages go to the printer. It is
// modal, so the preview cannot be closed under a print; should its parent go
// anyway, the window goes with it.
class PrintingMonitor : public GenerationMonitor {
public:
    // With no cancel button and zero minimum duration, the dialog shows from the first progress
    // call and cannot stop the print.
    explicit PrintingMonitor(QWidget* parent)
        : dialog_(new QProgressDialog(QStringLiteral("Printing..."), QString(), 0, 100, parent))
    {
        dialog_->setWindowTitle(QStringLiteral("Print"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setCancelButton(nullptr);
        dialog_->setMinimumDuration(0);
        dialog_->setValue(0);
    }
    // Deleting through the guard does nothing when the parent already took the dialog away.
    ~PrintingMonitor() override { delete dialog_.data(); }
    void letMessagesRun() override { QCoreApplication::processEvents(); }
    void progress(int percent) override
    {
        if (dialog_)
            dialog_->setValue(percent);
    }

private:
    QPointer<QProgressDialog> dialog_;
};

}  // namespace

bool runSystemPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // The range offered is at least 1 to 1, even with no pages.
    dialog.setMinMax(1, std::max(1, pageCount));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Where no window manager hands the focus on, the window under the dialog
    // takes it back.
    if (parent && !QApplication::activeWindow())
        parent->activateWindow();
    return accepted;
}

void showErrorBox(const QString& message)
{
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
}

Report::Report(ReportLayout layout, RowSource& rows, QObject* owner)
    : QObject(owner),
      layout_(std::move(layout)),
      rows_(rows),
      dateText_([] { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }),
      printDialog_(runSystemPrintDialog),
      showError_(showErrorBox)
{
}

Report::~Report()
{
    // The window has no parent, so the report deletes it itself if it still exists.
    if (preview_)
        delete preview_.data();
}

void Report::preview()
{
    QCoreApplication::processEvents();
    // The window deletes itself on close; preview_ is a guarded pointer and reads null afterwards.
    auto* window = new PreviewWindow(layout_);  // top-level: owned by the application
    preview_ = window;
    connect(window, &PreviewWindow::printRequested, this, [this] {
        // Print runs from a signal, so an exception is caught here and shown through the error
        // display.
        try {
            print(preview_);
        } catch (const std::exception& e) {
            showError_(QString::fromStdString(e.what()));
        }
    });
    connect(window, &PreviewWindow::printerSetupRequested, this, [this] { printerSetup(preview_); });
    // In front of the window that asked for it, and the one taking the keys.
    window->show();
    window->raise();
    window->activateWindow();
    emit previewOpened(window);

    PreviewMonitor monitor(window);
    ReportGenerator generator(layout_, rows_, dateText_);
    const GenerationResult result = generator.generate(monitor, [this](RecordedPage&& page) {
        // Pages made after the user started closing the window are dropped.
        if (preview_ && !preview_->isClosing())
            preview_->addPage(std::move(page));
    });
    // A cancel, or a window already gone, skips the wait.
    if (result == GenerationResult::Cancelled || !preview_)
        return;
    preview_->setFinished();
    waitForPreviewToClose();
}

void Report::waitForPreviewToClose()
{
    QEventLoop loop;
    connect(preview_, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    QTimer terminationWatch;
    // The check runs once before the loop and then every 50 ms, so a termination already asked for
    // means the loop never starts.
    if (terminating_) {
        if (terminating_())
            loop.quit();
        connect(&terminationWatch, &QTimer::timeout, &loop, [&] {
            if (terminating_())
                loop.quit();
        });
        terminationWatch.start(50);
    }
    if (!terminating_ || !terminating_())
        loop.exec();
    // The program is ending: the window goes now, not from a loop that no longer runs.
    if (preview_) {
        preview_->close();
        delete preview_.data();
    }
}

std::vector<RecordedPage> Report::generatePages(GenerationMonitor& monitor)
{
    std::vector<RecordedPage> pages;
    ReportGenerator generator(layout_, rows_, dateText_);
    generator.generate(monitor, [&](RecordedPage&& page) { pages.push_back(std::move(page)); });
    return pages;
}

void Report::print(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applyPrinterSettings(printer, layout_.page, layout_.printer);
    if (needsDestination(layout_.printer)) {
        // Without a preview the dialog offers one page.
        const int pageCount = preview_ ? preview_->pageCount() : 1;
        if (!printDialog_(printer, pageCount, parent))
            return;
    }
    std::vector<RecordedPage> pages;
    {
        PrintingMonitor monitor(parent);
        // The monitor's scope ends before printing, so the progress dialog is gone when pages go
        // to the printer.
        pages = generatePages(monitor);
    }
    printPages(printer, layout_, pages);
}

void Report::printerSetup(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applyPrinterSettings(printer, layout_.page, layout_.printer);
    const int pageCount = preview_ ? preview_->pageCount() : 1;
    if (printDialog_(printer, pageCount, parent))
        storePrinterChoices(printer, layout_.printer);
}

}  // namespace reporting
