// The whole road as a user takes it, in one process: start-up with the
// splash, login, a new ledger row typed on the entry page and saved, a search,
// the report previewed and printed to a PDF file, and the exit command. The
// ledger file is then read back by another program.

#include "tests/startup/store_fixture.h"

#include "ledger_window/main.h"
#include "report/report.h"
#include "startup/tarv_program.h"
#include "tests/platform/reporting/pdf_info.h"

#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

using testing_support::StoreTest;

class WholeRoad : public StoreTest {
protected:
    // Runs `step` once `ready` holds, checking every 20 ms.
    void when(std::function<bool()> ready, std::function<void()> step)
    {
        auto* poll = new QTimer(app.get());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, step] {
            if (!ready())
                return;
            poll->deleteLater();
            step();
        });
        poll->start(20);
    }

    using Step = std::pair<std::function<bool()>, std::function<void()>>;

    // Runs the steps in order, each once it is ready. A step may still be
    // inside a window's message loop (a modal window, the preview) when the
    // next one runs, as the user goes on working in that window; so each step
    // gets a timer of its own (a timer never fires inside its own handler).
    void runSteps(const std::vector<Step>& steps, size_t from = 0)
    {
        if (from == steps.size())
            return;
        when(steps[from].first, [this, &steps, from] {
            runSteps(steps, from + 1);
            steps[from].second();
        });
    }

    static void type(QWidget* edit, const QString& text)
    {
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(edit, text);
    }

    QString exportLedger()
    {
        QProcess exporter;
        exporter.start("mdb-export", {folder.filePath("tarv.mdb"), "lodr"});
        exporter.waitForFinished();
        return QString::fromUtf8(exporter.readAllStandardOutput());
    }

    QString pdf() const { return folder.filePath("ledger.pdf"); }

    QString pdfText()
    {
        QProcess reader;
        reader.start("pdftotext", {"-layout", pdf(), "-"});
        reader.waitForFinished();
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
};

TEST_F(WholeRoad, LoginEnterARowSearchPrintAndExit)
{
    placeFixture("tarv_plain.mdb");
    TForm1* form = nullptr;
    bool printed = false;
    bool exited = false;

    // Each step waits until what it needs is on the screen, as a user does.
    const std::vector<Step> steps = {
        {[] { return denglu && denglu->isVisible(); }, [] {
             EXPECT_EQ(denglu->ComboBox1->currentText(), "admin");
             QApplication::setActiveWindow(denglu);
             type(denglu->MaskEdit1, "secret");
             QTest::mouseClick(denglu->BitBtn1, Qt::LeftButton);
         }},
        {[&] { return (form = denglu->findChild<TForm1*>()) && form->isVisible(); },
         [&] { QApplication::setActiveWindow(form); }},
        {[&] { return form->BitBtn5->isEnabled(); }, [&] { QTest::mouseClick(form->BitBtn5, Qt::LeftButton); }},
        {[] { return dm2->ADOQuery1->state() == data::DatasetState::Insert; }, [&] {
             type(form->DBEdit4, "E2E-7");
             type(form->DBEdit12, "V-77");
             type(form->DBEdit1, "K-77");
             type(form->DBEdit11, "test valve");
             type(form->DBEdit2, "42");
             type(form->DBEdit5, "12.5");
         }},
        {[&] { return form->BitBtn10->isEnabled(); }, [&] { QTest::mouseClick(form->BitBtn10, Qt::LeftButton); }},
        {[] { return dm2->ADOQuery1->state() == data::DatasetState::Browse; }, [&] {
             form->N10->trigger();
             type(form->Edit1, "E2E-7");
             QTest::mouseClick(form->BitBtn14, Qt::LeftButton);
         }},
        {[] { return dm2->ADOQuery1->recordCount() == 1; }, [&] {
             form->N12->trigger();
             when([&] {
                 auto* report = form->findChild<Tqr1*>();
                 return report && report->previewWindow() && report->previewWindow()->isFinished();
             }, [&] {
                 auto* report = form->findChild<Tqr1*>();
                 report->printerSettings().outputFileName = pdf();
                 report->previewWindow()->printAction()->trigger();
                 printed = true;
                 report->previewWindow()->close();
             });
             QTest::mouseClick(form->BitBtn21, Qt::LeftButton);  // returns once the preview closed
         }},
        {[&] { return printed; }, [&] {
             form->N14->trigger();  // the exit command
             exited = true;
         }},
    };
    runSteps(steps);
    QTimer::singleShot(60'000, app.get(), [this] {
        ADD_FAILURE() << "a step never became ready";
        app->terminate();
    });
    runTarv(*app);

    EXPECT_TRUE(printed);
    EXPECT_TRUE(exited);
    EXPECT_TRUE(app->terminated());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();

    const QString ledger = exportLedger();
    EXPECT_TRUE(ledger.contains(u"\"E2E-7\",\"V-77\""_qs)) << ledger.left(300).toStdString();
    EXPECT_TRUE(ledger.contains(u"test valve"_qs));
    EXPECT_EQ(ledger.count(u'\n'), 1 + 61) << "the header, the 60 rows and the new one";

    const auto info = testing_support::readPdfInfo(pdf());
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPt, 841.89, 0.5);
    EXPECT_NEAR(info.heightPt, 595.28, 0.5);
    const QString printedText = pdfText();
    EXPECT_TRUE(printedText.contains("E2E-7")) << printedText.toStdString();
    EXPECT_TRUE(printedText.contains("test valve"));
    EXPECT_TRUE(printedText.contains("V-77"));
}

}  // namespace
