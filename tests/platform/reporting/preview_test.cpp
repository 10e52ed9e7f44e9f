/*
 * Drives Report's preview and printing through a real QApplication. preview() opens a
 * PreviewWindow, generates pages into it and returns only once the window is gone or the wait is
 * ended. print() and the print action write pages to the printer settings' output file. Most cases
 * hook previewOpened, then the window's generationFinished, run their checks from a zero-delay
 * timer once every page exists, and close the window. The cases cover window state, page keys,
 * focus, the ways a wait ends, closing mid-walk, PDF output with ranges and copies, the
 * printer-setup dialog, and a failing walk.
 */
#include "reporting/preview_window.h"
#include "reporting/report.h"
#include "tests/platform/reporting/memory_rows.h"
#include "tests/platform/reporting/qt_app.h"
#include "tests/platform/reporting/pdf_info.h"
#include "tests/platform/reporting/small_layout.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace reporting;
using testing_support::MemoryRows;

namespace {

const auto* const application = testing_support::registerApplication<QApplication>;

class ReportingPreview : public ::testing::Test {
protected:
    // Runs `whenShown` once the preview has every page, then closes it.
    void previewThen(Report& report, std::function<void(PreviewWindow*)> whenShown)
    {
        // The hooks nest because the window only exists after previewOpened, and the checks need
        // every page. The zero-delay timer runs them after the finishing signal's handlers return.
        // Using w as the context drops the timer if the window is destroyed first.
        QObject::connect(&report, &Report::previewOpened, [whenShown](PreviewWindow* w) {
            QObject::connect(w, &PreviewWindow::generationFinished, w, [w, whenShown] {
                QTimer::singleShot(0, w, [w, whenShown] {
                    whenShown(w);
                    w->close();
                });
            });
        });
        report.preview();
    }

    // These rows have no amount field, so those values print empty.
    std::vector<MemoryRows::Row> ledger(int n)
    {
        std::vector<MemoryRows::Row> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({{"code", "C"}, {"name", "item " + QString::number(i)}});
        return rows;
    }

    // Holds the PDFs written by the printing cases; it is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ReportingPreview, OpensAPlainCentredWindowAndReturnsWhenItCloses)
{
    MemoryRows rows(ledger(12));
    Report report(testing_support::smallLayout(), rows);
    bool checked = false;
    previewThen(report, [&](PreviewWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Print Preview");
        EXPECT_EQ(w->size(), QSize(500, 500));
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(w->parent(), nullptr) << "owned by the application, not a window";
        EXPECT_DOUBLE_EQ(w->zoom(), 1.0);
        EXPECT_TRUE(w->isFinished());
        EXPECT_TRUE(w->printerSetupAction()->isEnabled());
        EXPECT_EQ(w->progressText(), "");
        // 12 rows with the small layout give 3 pages (4, 7 and 1 lines).
        EXPECT_EQ(w->pageText(), "Page 1 of 3");
        EXPECT_EQ(w->closeAction()->text(), "&Close");
        checked = true;
    });
    EXPECT_TRUE(checked);
    // The window deletes itself on close, so the report's pointer to it reads null afterwards.
    EXPECT_FALSE(report.previewWindow()) << "the window frees itself when closed";
}

TEST_F(ReportingPreview, PageKeysWorkWherever)
{
    MemoryRows rows(ledger(12));
    Report report(testing_support::smallLayout(), rows);
    previewThen(report, [&](PreviewWindow* w) {
        struct Step {
            QKeyCombination key;
            int page;
        };
        // PageDown on the last page stays on page 3. Home/End and Ctrl+PageUp/PageDown jump to the
        // first or last page.
        const Step steps[] = {
            {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 3},
            {Qt::Key_PageUp, 2},   {Qt::Key_Home, 1},     {Qt::Key_End, 3},
            {Qt::CTRL | Qt::Key_PageUp, 1}, {Qt::CTRL | Qt::Key_PageDown, 3},
        };
        w->activateWindow();
        for (const Step& s : steps) {
            QTest::keyClick(w, s.key.key(), s.key.keyboardModifiers());
            EXPECT_EQ(w->currentPage(), s.page);
        }
        EXPECT_EQ(w->pageText(), "Page 3 of 3");
        // Fitting an A4 landscape page into the 500-pixel window needs a zoom below 1.
        w->setZoomMode(PreviewWindow::ZoomMode::FitWidth);
        EXPECT_LT(w->zoom(), 1.0);
    });
}

TEST_F(ReportingPreview, OpensActiveWithTheFocusOnThePageAndPageKeysBeatThePageNumberBox)
{
    MemoryRows rows(ledger(12));
    Report report(testing_support::smallLayout(), rows);
    previewThen(report, [&](PreviewWindow* w) {
        QApplication::setActiveWindow(w);
        auto* pageNumberBox = w->findChild<QSpinBox*>();
        ASSERT_NE(pageNumberBox, nullptr);
        // On opening, the focus sits inside the window but not in the page-number box.
        EXPECT_NE(QApplication::focusWidget(), pageNumberBox);
        EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget()));

        // With the focus in the box, Home and End still turn the pages
        // instead of moving the text cursor.
        pageNumberBox->setFocus();
        // Keys sent straight to the spin box still turn pages, so the window handles them before
        // the box does.
        QTest::keyClick(pageNumberBox, Qt::Key_End);
        EXPECT_EQ(w->currentPage(), 3);
        QTest::keyClick(pageNumberBox, Qt::Key_Home);
        EXPECT_EQ(w->currentPage(), 1);
        QTest::keyClick(pageNumberBox, Qt::Key_PageDown);
        EXPECT_EQ(w->currentPage(), 2);
        EXPECT_EQ(w->pageText(), "Page 2 of 3");
    });
}

TEST_F(ReportingPreview, ClosingTheActivePreviewGivesTheFocusBackToTheWindowThatHadIt)
{
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    MemoryRows rows(ledger(2));
    Report report(testing_support::smallLayout(), rows);
    previewThen(report, [&](PreviewWindow* w) {
        QApplication::setActiveWindow(w);
        EXPECT_EQ(QApplication::activeWindow(), w);
    });
    // qWait(0) lets the close be processed; then qWaitFor polls for up to 1000 ms until the
    // earlier window is active again.
    QTest::qWait(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 1000));
}

TEST_F(ReportingPreview, EscapeClosesTheWindow)
{
    MemoryRows rows(ledger(2));
    Report report(testing_support::smallLayout(), rows);
    QObject::connect(&report, &Report::previewOpened, [](PreviewWindow* w) {
        QObject::connect(w, &PreviewWindow::generationFinished, w, [w] {
            QTimer::singleShot(0, w, [w] {
                // The window is activated first so the key press reaches it.
                w->activateWindow();
                QTest::keyClick(w, Qt::Key_Escape);
            });
        });
    });
    report.preview();
    EXPECT_FALSE(report.previewWindow());
}

TEST_F(ReportingPreview, ClosingWhileGeneratingStopsTheWalk)
{
    MemoryRows rows(ledger(40));
    Report report(testing_support::smallLayout(), rows);
    // onNext gets the index of the row being left. At row 9 the walk is still running, so the
    // window is unfinished and printer setup is disabled.
    rows.onNext = [&](int row) {
        if (row == 9) {
            EXPECT_FALSE(report.previewWindow()->isFinished());
            EXPECT_FALSE(report.previewWindow()->printerSetupAction()->isEnabled());
            EXPECT_EQ(report.previewWindow()->progressText(), "20%");  // 9 of 40 rows
            report.previewWindow()->close();
        }
    };
    report.preview();
    // The row being left when the window closed still advances to 10; the walk then stops before
    // printing it.
    EXPECT_EQ(rows.current(), 10) << "stopped before the next row";
    EXPECT_FALSE(report.previewWindow());
}

TEST_F(ReportingPreview, QuittingTheApplicationEndsTheWait)
{
    MemoryRows rows(ledger(2));
    Report report(testing_support::smallLayout(), rows);
    QObject::connect(&report, &Report::previewOpened, [](PreviewWindow* w) {
        QObject::connect(w, &PreviewWindow::generationFinished, w, [w] {
            // Ending the event loop from outside also makes preview() return, and the window is
            // gone afterwards.
            QTimer::singleShot(0, w, [] { QCoreApplication::exit(0); });
        });
    });
    report.preview();
    EXPECT_FALSE(report.previewWindow());

    // Let later tests run event loops again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(ReportingPreview, ATerminationRequestEndsTheWait)
{
    MemoryRows rows(ledger(2));
    Report report(testing_support::smallLayout(), rows);
    bool terminating = false;
    // preview() checks this callback while it waits; turning it true once generation finishes ends
    // the wait without closing the window by hand.
    report.setTerminationCheck([&] { return terminating; });
    QObject::connect(&report, &Report::previewOpened, [&](PreviewWindow* w) {
        QObject::connect(w, &PreviewWindow::generationFinished, w, [&] { terminating = true; });
    });
    report.preview();
    EXPECT_FALSE(report.previewWindow());
}

TEST_F(ReportingPreview, PrintsTheRowsAsTheyAreAtPrintingToAPdfFile)
{
    MemoryRows rows(ledger(3));
    Report report(testing_support::smallLayout(), rows);
    const QString pdf = dir.filePath("out.pdf");
    // With an output file name set, printing writes a PDF there instead of going to a printer.
    report.printerSettings().outputFileName = pdf;
    previewThen(report, [&](PreviewWindow* w) {
        EXPECT_EQ(w->pageCount(), 1);
        // Printing walks the rows again, so the 12 rows now present give 3 pages while the preview
        // keeps its 1.
        rows.setRows(ledger(12));  // the query changed after the preview was made
        w->printAction()->trigger();
        EXPECT_EQ(w->pageCount(), 1) << "the preview stays unchanged";
    });
    const testing_support::PdfInfo info = testing_support::readPdfInfo(pdf);
    EXPECT_EQ(info.pages, 3);
    // 841.89 × 595.28 pt is A4 (297 × 210 mm) lying landscape.
    EXPECT_NEAR(info.widthPt, 841.89, 0.5);  // A4 landscape
    EXPECT_NEAR(info.heightPt, 595.28, 0.5);
    EXPECT_EQ(rows.current(), 12) << "printing also leaves the rows on their end";
}

TEST_F(ReportingPreview, PrintingUsesTheStoredPageRangeAndCopies)
{
    struct Case {
        int copies, first, last, pages;
    };
    // Pages 2–3 of 3 give 2; a 0–0 range prints all 3 pages twice, giving 6; a range of 3–9 is cut
    // at the last page, leaving 1.
    for (const Case c : {Case{1, 2, 3, 2}, Case{2, 0, 0, 6}, Case{1, 3, 9, 1}}) {
        MemoryRows rows(ledger(12));
        Report report(testing_support::smallLayout(), rows);
        const QString pdf = dir.filePath(QString("range%1%2%3.pdf").arg(c.copies).arg(c.first).arg(c.last));
        PrinterSettings& settings = report.printerSettings();
        settings.copies = c.copies;
        settings.firstPage = c.first;
        settings.lastPage = c.last;
        settings.outputFileName = pdf;
        report.print();
        EXPECT_EQ(testing_support::readPdfInfo(pdf).pages, c.pages) << c.copies << " " << c.first;
    }
}

TEST_F(ReportingPreview, PrintDoesNothingUntilEveryPageExists)
{
    MemoryRows rows(ledger(12));
    Report report(testing_support::smallLayout(), rows);
    const QString pdf = dir.filePath("early.pdf");
    report.printerSettings().outputFileName = pdf;
    // At row 1 generation is still running, so the print request must be ignored and no file
    // appear.
    rows.onNext = [&](int row) {
        if (row == 1)
            report.previewWindow()->printAction()->trigger();
    };
    previewThen(report, [](PreviewWindow*) {});
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportingPreview, PrinterSetupKeepsConfirmedChoicesOnly)
{
    MemoryRows rows(ledger(12));
    Report report(testing_support::smallLayout(), rows);
    int offeredPages = 0;
    bool confirm = false;
    // Replaces the real dialog: it records the page count offered, changes copies and range on the
    // printer, and returns whether the user confirmed.
    report.setPrintDialog([&](QPrinter& printer, int pages, QWidget*) {
        offeredPages = pages;
        EXPECT_EQ(printer.copyCount(), 1);
        printer.setCopyCount(3);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return confirm;
    });
    previewThen(report, [&](PreviewWindow* w) {
        w->printerSetupAction()->trigger();
        EXPECT_EQ(report.printerSettings().copies, 1) << "cancelled: nothing changes";
        confirm = true;
        w->printerSetupAction()->trigger();
    });
    // The dialog is offered the preview's 3 pages. Only the confirmed second run stores copies and
    // the page range.
    EXPECT_EQ(offeredPages, 3);
    EXPECT_EQ(report.printerSettings().copies, 3);
    EXPECT_EQ(report.printerSettings().firstPage, 2);
    EXPECT_EQ(report.printerSettings().lastPage, 3);
}

TEST_F(ReportingPreview, AFailedWalkLeavesThePreviewOpenWithTheFinishedPages)
{
    MemoryRows rows(ledger(12));
    rows.failAtRow = 6;
    Report report(testing_support::smallLayout(), rows);
    // The row error escapes preview(), but the window stays open with the one page finished before
    // row 6. It is left unfinished, so it has to be closed here.
    EXPECT_THROW(report.preview(), std::runtime_error);
    ASSERT_NE(report.previewWindow(), nullptr);
    EXPECT_EQ(report.previewWindow()->pageCount(), 1);
    EXPECT_FALSE(report.previewWindow()->isFinished()) << "no printing from a partial report";
    report.previewWindow()->close();
}
