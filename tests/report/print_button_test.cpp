// The print page's print button on the main window over a ledger in memory.

#include "data/clock.h"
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

// The print button over a ledger long enough for the walk to be watched:
// the main window shows its print page, its grids and edits bound.
class LongWalkTest : public PrintButtonTest {
protected:
    static constexpr int kRows = 300;

    QList<QVariant> initialContracts() const override
    {
        QList<QVariant> contracts;
        for (int row = 1; row <= kRows; ++row) contracts << QStringLiteral("HT-%1").arg(row);
        return contracts;
    }

    void SetUp() override
    {
        PrintButtonTest::SetUp();
        showWindow();
        form->N12Click();
        QCoreApplication::processEvents();
    }
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(LongWalkTest, AfterTheWalkTheGridsAndEditsShowTheLastRow)
{
    whenPreviewFinished([](Tqr1&, reporting::PreviewWindow& preview) { preview.close(); });
    QTest::mouseClick(form->BitBtn21, Qt::LeftButton);

    EXPECT_EQ(query().currentIndex(), kRows - 1);
    EXPECT_EQ(form->DBGrid3->currentIndex().row(), kRows - 1);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), kRows - 1);
    EXPECT_EQ(form->DBEdit4->text(), QStringLiteral("HT-%1").arg(kRows));
}

TEST_F(LongWalkTest, TheGridFollowsTheWalkWithFarFewerPaintsThanRows)
{
    // A clock that moves on by a millisecond whenever it is read, so the
    // pace of the walk does not depend on how fast the machine runs it.
    std::chrono::steady_clock::time_point now{};
    const data::SteadyClock systemClock = data::setSteadyClock([&] { return now += std::chrono::milliseconds(1); });
    PaintCounter gridPaints(form->DBGrid3->viewport());
    int paintsAtTheEnd = -1;
    whenPreviewFinished([&](Tqr1&, reporting::PreviewWindow& preview) {
        paintsAtTheEnd = gridPaints.paints;
        preview.close();
    });
    QTest::mouseClick(form->BitBtn21, Qt::LeftButton);
    data::setSteadyClock(systemClock);

    EXPECT_GT(paintsAtTheEnd, 2) << "the grid shows the walk as it goes";
    EXPECT_LT(paintsAtTheEnd, kRows / 5);
}

TEST_F(LongWalkTest, ClosingThePreviewDuringTheWalkStopsItBeforeTheNextRow)
{
    // Runs on every pass of the window messages, as the walk lets them run.
    int rowAtClose = -1;
    QTimer everyPass;
    QObject::connect(&everyPass, &QTimer::timeout, [&] {
        auto* report = form->findChild<Tqr1*>();
        if (rowAtClose >= 0 || !report || !report->previewWindow() || query().currentIndex() < 100) return;
        rowAtClose = query().currentIndex();
        report->previewWindow()->close();
    });
    everyPass.start(0);
    QTest::mouseClick(form->BitBtn21, Qt::LeftButton);   // returns once the walk has stopped

    ASSERT_GE(rowAtClose, 100);
    EXPECT_LT(rowAtClose, kRows - 1) << "closed during the walk";
    EXPECT_EQ(query().currentIndex(), rowAtClose) << "no row walked after the close";
    EXPECT_EQ(form->DBGrid3->currentIndex().row(), rowAtClose);
    EXPECT_EQ(form->DBEdit4->text(), QStringLiteral("HT-%1").arg(rowAtClose + 1));
    EXPECT_TRUE(form->findChildren<Tqr1*>().empty());
}
