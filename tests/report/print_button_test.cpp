// The print page's print button on the main window over a ledger in memory.

#include "ledger_window_fixture.h"
#include "report.h"
#include "reporting/display_list.h"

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

