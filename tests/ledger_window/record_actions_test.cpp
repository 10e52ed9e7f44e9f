#include "tests/startup/store_fixture.h"

#include "data/error_display.h"
#include "ledger_window/main.h"
#include "tools/ledger_demo.h"
#include "ui/action_list.h"

#include <QMenu>
#include <QTest>

namespace {

using testing_support::StoreTest;

// Which of first, prior, next, last, insert, delete, post are enabled.
using Enabled = std::array<bool, 7>;

class RecordActions : public StoreTest {
protected:
    void openMainWindow()
    {
        createStoreAndLogin();
        form = new TForm1(denglu);
        form->show();
        QApplication::setActiveWindow(form);
    }
    Enabled enabledNow()
    {
        const char* names[] = {"DataSetFirst1", "DataSetPrior1", "DataSetNext1", "DataSetLast1",
                               "DataSetInsert1", "DataSetDelete1", "DataSetPost1"};
        Enabled enabled{};
        for (int i = 0; i < 7; ++i) {
            ui::DatasetAction* action = form->ActionList1->find(QString::fromUtf8(names[i]));
            action->refresh();
            enabled[i] = action->action()->isEnabled();
        }
        return enabled;
    }
    data::Dataset& ledger() { return *dm2->ADOQuery1; }

    TForm1* form = nullptr;
};

TEST_F(RecordActions, EnablingFollowsThePositionOverARealLedger)
{
    placeFixture("tarv_plain.mdb");
    openMainWindow();
    ASSERT_TRUE(ledger().active());
    EXPECT_EQ(enabledNow(), (Enabled{false, false, true, true, true, true, false}));

    form->DataSetNext1->trigger();
    EXPECT_EQ(ledger().currentIndex(), 1);
    EXPECT_EQ(enabledNow(), (Enabled{true, true, true, true, true, true, false}));

    form->DataSetLast1->trigger();
    EXPECT_EQ(ledger().currentIndex(), 59);
    form->DataSetNext1->trigger();   // runs out of rows: the last row stays, its flag is set
    EXPECT_EQ(ledger().currentIndex(), 59);
    EXPECT_EQ(enabledNow(), (Enabled{true, true, false, false, true, true, false}));

    form->DataSetFirst1->trigger();
    EXPECT_EQ(ledger().currentIndex(), 0);
    EXPECT_EQ(enabledNow(), (Enabled{false, false, true, true, true, true, false}));
}

TEST_F(RecordActions, TheEditMenuRefreshesItsItemsAsItOpens)
{
    placeFixture("tarv_plain.mdb");
    openMainWindow();
    EXPECT_TRUE(form->N18->isEnabled());   // every action is enabled until its first refresh
    form->N2->popup(form->mapToGlobal(QPoint(0, 0)));
    EXPECT_FALSE(form->N18->isEnabled());  // "保存记录" greyed while nothing is being edited
    EXPECT_TRUE(form->N15->isEnabled());
    EXPECT_TRUE(form->N16->isEnabled());
    form->N2->hide();

    ledger().close();
    form->N2->popup(form->mapToGlobal(QPoint(0, 0)));
    EXPECT_FALSE(form->N15->isEnabled());
    EXPECT_FALSE(form->N16->isEnabled());
    EXPECT_FALSE(form->N18->isEnabled());
    form->N2->hide();
    EXPECT_EQ(enabledNow(), Enabled{});
}

TEST_F(RecordActions, WhileAWindowWithoutDataAwareControlsIsActiveEveryActionIsDisabled)
{
    placeFixture("tarv_plain.mdb");
    openMainWindow();
    QWidget preview;   // another window of the program, like the report preview
    preview.show();
    QApplication::setActiveWindow(&preview);
    // Neither it nor the application's main window (the login) holds one.
    EXPECT_EQ(enabledNow(), Enabled{});
    QApplication::setActiveWindow(form);
    EXPECT_NE(enabledNow(), Enabled{});
}

TEST_F(RecordActions, OnAnEmptyLedgerOnlyInsertThenSaveAreOffered)
{
    auto database = placeInMemory({{QStringLiteral("admin"), QStringLiteral("secret")}});
    openMainWindow();
    EXPECT_EQ(enabledNow(), (Enabled{false, false, false, false, true, false, false}));

    form->DataSetInsert1->trigger();
    EXPECT_EQ(ledger().state(), data::DatasetState::Insert);
    // Inserting leaves both flags set: delete stays disabled, save is offered.
    EXPECT_EQ(enabledNow(), (Enabled{false, false, false, false, true, false, true}));

    form->DataSetInsert1->trigger();   // nothing typed: the first new row is dropped
    EXPECT_EQ(ledger().recordCount(), 1);
    EXPECT_TRUE(database->insertsSent.empty());
}

TEST_F(RecordActions, DeleteWhileInsertingDropsTheNewRowAndDeletesNothing)
{
    auto database = placeInMemory({{QStringLiteral("admin"), QStringLiteral("secret")}}, 3);
    openMainWindow();
    form->DataSetNext1->trigger();
    form->DataSetInsert1->trigger();
    form->N16->trigger();
    EXPECT_EQ(ledger().state(), data::DatasetState::Browse);
    EXPECT_EQ(ledger().recordCount(), 3);
    EXPECT_EQ(database->deletes, 0);

    form->N16->trigger();   // browsing: deletes the current row, without a question
    EXPECT_EQ(database->deletes, 1);
    EXPECT_EQ(ledger().recordCount(), 2);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RecordActions, SaveWritesTheRowBeingInserted)
{
    auto database = placeInMemory({{QStringLiteral("admin"), QStringLiteral("secret")}});
    openMainWindow();
    form->N15->trigger();
    ledger().fieldByName(QStringLiteral("合同号")).setText(QStringLiteral("HT-9"));
    form->N18->trigger();
    EXPECT_EQ(ledger().state(), data::DatasetState::Browse);
    ASSERT_EQ(database->insertsSent.size(), 1u);
    EXPECT_EQ(ledger().fieldByName(QStringLiteral("合同号")).asString(), QStringLiteral("HT-9"));
}

TEST_F(RecordActions, ExitWithAPendingEditSavesNothing)
{
    auto database = placeInMemory({{QStringLiteral("admin"), QStringLiteral("secret")}}, 2);
    createStoreAndLogin();
    denglu->show();
    QTimer::singleShot(0, denglu, [this] {
        auto* main = qobject_cast<TForm1*>(ui::Application::instance()->activeModalForm());
        ASSERT_NE(main, nullptr);
        ledger().edit();
        ledger().fieldByName(QStringLiteral("合同号")).setText(QStringLiteral("changed"));
        main->N14->trigger();
    });
    denglu->ComboBox1->setEditText(QStringLiteral("admin"));
    denglu->MaskEdit1->setText(QStringLiteral("secret"));
    denglu->BitBtn1->click();
    ASSERT_TRUE(app->terminated());
    app.reset();   // the program ends: the login window, the main window, then the store
    EXPECT_TRUE(database->updatesSent.empty());
    EXPECT_TRUE(database->insertsSent.empty());
    EXPECT_EQ(std::get<QString>(database->table(QStringLiteral("lodr")).value(0, QStringLiteral("合同号"))), QStringLiteral("HT-1"));
}

TEST_F(RecordActions, TheDemoUserReachesTheMainWindowWhoseEditMenuWritesTheRealLedger)
{
    jettool::createDemoDatabase(folder.filePath(QStringLiteral("tarv.mdb")).toStdString());
    createStoreAndLogin();
    ASSERT_EQ(denglu->ComboBox1->currentText(), QString::fromUtf8(jettool::kDemoUser));
    const int rowsBefore = ledger().recordCount();
    denglu->show();
    bool reachedMainWindow = false;
    QTimer::singleShot(0, denglu, [&] {
        auto* main = qobject_cast<TForm1*>(ui::Application::instance()->activeModalForm());
        if (!main)
            return;   // the login did not open it: the checks below report that
        reachedMainWindow = true;
        // The window ends whatever happens on the way.
        const std::unique_ptr<QAction, void (*)(QAction*)> exitAtTheEnd(main->N14, [](QAction* exit) { exit->trigger(); });
        QApplication::setActiveWindow(main);
        // As a user works: the actions refresh whenever the program goes
        // idle, and the Edit menu's items as the menu opens.
        // (The test platform drops the active window when a popup closes;
        // a desktop keeps it, so it is set again here.)
        auto chooseFromEditMenu = [main](QAction* item) {
            QTest::qWait(10);
            QApplication::setActiveWindow(main);
            main->N2->popup(main->mapToGlobal(QPoint(0, 0)));
            main->N2->hide();
            QApplication::setActiveWindow(main);
            item->trigger();
        };
        main->DataSetLast1->trigger();
        chooseFromEditMenu(main->N16);   // deletes the last row
        chooseFromEditMenu(main->N15);
        ledger().fieldByName(QStringLiteral("合同号")).setText(QStringLiteral("HT-NEW"));
        chooseFromEditMenu(main->N18);
    });
    denglu->MaskEdit1->setText(QString::fromUtf8(jettool::kDemoPassword));
    QTest::keyClick(denglu->MaskEdit1, Qt::Key_Return);
    EXPECT_TRUE(reachedMainWindow);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
    app.reset();

    data::RecordingErrorDisplay reopenBoxes;
    data::ScopedErrorDisplay showing(&reopenBoxes);
    Tdm2 reopened;
    EXPECT_TRUE(reopenBoxes.shown.empty());
    data::Dataset& rows = *reopened.ADOQuery1;
    EXPECT_EQ(rows.recordCount(), rowsBefore);   // one deleted, one added
    EXPECT_TRUE(rows.locate(QStringLiteral("合同号"), data::Value(QStringLiteral("HT-NEW"))));
}

}  // namespace
