// The print page's print button on the main window over a ledger in memory.

#include "report/report.h"
#include "reporting/display_list.h"
#include "tests/ledger_window/ledger_window_fixture.h"

#include <QTimer>

using testing_support::LedgerWindowTest;

class PrintButtonTest : public LedgerWindowTest {
protected:
    // Runs `step` once the open preview has every page.
    void whenPreviewFinished(std::function<void(Tqr1&, reporting::PreviewWindow&)> step)
    {
        auto* poll = new QTimer(form.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, step] {
            auto* report = form->findChild<Tqr1*>();
            if (!report || !report->previewWindow() || !report->previewWindow()->isFinished())
                return;
            poll->deleteLater();
            step(*report, *report->previewWindow());
        });
        poll->start();
    }
};

TEST_F(PrintButtonTest, PreviewsTheRowsFoundAndReturnsWhenThePreviewCloses)
{
    form->FormActivate();
    form->Edit3->setText(QStringLiteral("HT-1"));
    form->BitBtn18->click();
    ASSERT_EQ(query().recordCount(), 2);

    bool previewed = false;
    whenPreviewFinished([&](Tqr1& report, reporting::PreviewWindow& preview) {
        EXPECT_EQ(report.parent(), form.get());
        EXPECT_EQ(preview.pageText(), "Page 1 of 1");
        const auto list = reporting::displayList(report.layout(), preview.pages().at(0));
        EXPECT_NE(list.findText("HT-1"), nullptr);
        EXPECT_EQ(list.findText("HT-2"), nullptr);
        previewed = true;
        preview.close();
    });
    form->BitBtn21->click();

    EXPECT_TRUE(previewed);
    EXPECT_TRUE(form->findChildren<Tqr1*>().empty());
    EXPECT_TRUE(query().eof()) << "the walk leaves the query on its last row";
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PrintButtonTest, TheExitCommandEndsThePreviewAndTheButtonsCall)
{
    whenPreviewFinished([&](Tqr1&, reporting::PreviewWindow&) { app->terminate(); });
    form->BitBtn21->click();
    EXPECT_TRUE(form->findChildren<Tqr1*>().empty());
}


TEST_F(PrintButtonTest, ThePreviewOfTheModalMainWindowTakesInputAndClosingItShowsTheEntryPage)
{
    // The main window runs modally, as the login shows it; the preview opens
    // from it during that run.
    bool paged = false;
    QTimer::singleShot(0, form.get(), [&] {
        QApplication::setActiveWindow(form.get());
        form->N12Click();
        whenPreviewFinished([&](Tqr1&, reporting::PreviewWindow& preview) {
            EXPECT_FALSE(app->isDisabled(&preview));
            QApplication::setActiveWindow(&preview);
            QTest::keyClick(&preview, Qt::Key_End);
            paged = preview.currentPage() == preview.pageCount();
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        QTest::mouseClick(form->BitBtn21, Qt::LeftButton);   // returns once the preview has closed
        EXPECT_TRUE(form->findChildren<Tqr1*>().empty());
        // The focus comes back to the main window, whose activation shows the
        // entry page.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PageControl1->currentWidget() == form->TabSheet1; }, 2000));
        app->terminate();
    });
    form->showModal();
    EXPECT_TRUE(paged);
}
