// Windows centred on the screen under a window manager: the manager puts a
// frame round the window after it is shown, and the whole framed window ends
// up centred. Runs under tests/platform/ui/under_window_manager.sh.

#include "reporting/report.h"
#include "tests/platform/reporting/memory_rows.h"
#include "tests/platform/reporting/small_layout.h"
#include "tests/platform/ui/centring.h"
#include "ui/form.h"
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Lets the window manager work until `done` holds or 10 s have passed.
bool waitFor(const std::function<bool()>& done)
{
    // Polls in 50 ms slices of processEvents so the window manager's events get handled. The final
    // call re-checks `done`, so the result is the state after the loop, even after a timeout.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A window counts as framed once its frame geometry differs in size from its client size, meaning
// decorations have been added round it.
bool framed(const QWidget& w) { return w.frameGeometry().size() != w.size(); }

bool centred(const QWidget& w) { return testing_support::isCentred(w.frameGeometry(), w.screen()->geometry()); }

void expectCentred(const QWidget& w)
{
    const QPoint off = testing_support::offCentre(w.frameGeometry(), w.screen()->geometry());
    EXPECT_TRUE(centred(w)) << "off centre by " << off.x() << ", " << off.y();
}

TEST(FramedCentring, TheWholeFramedWindowIsCentred)
{
    testing_support::CentredForm form;
    form.show();
    // Without a frame there is nothing framed to centre, so the test stops here rather than
    // checking the bare client area.
    ASSERT_TRUE(waitFor([&] { return framed(form); })) << "no window manager framed the window";
    // Placing the frame takes the manager a round trip or two.
    waitFor([&] { return centred(form); });
    // The expected screen is 1280 x 1024; any other geometry means the test is running on a
    // different display than the one it is meant for.
    EXPECT_EQ(form.screen()->geometry(), QRect(0, 0, 1280, 1024));
    expectCentred(form);
}

TEST(FramedCentring, AMessageBoxCentredOnTheScreen)
{
    QWidget window;
    window.setGeometry(20, 20, 300, 200);
    window.show();
    waitFor([&] { return framed(window); });

    bool boxShown = false;
    // The zero-delay timer fires inside the message box's modal run, which is why
    // activeModalWidget finds the box. Clicking its first button ends that run so that showMessage
    // returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxShown = true;
        EXPECT_TRUE(waitFor([&] { return framed(*box); })) << "no window manager framed the box";
        waitFor([&] { return centred(*box); });
        expectCentred(*box);
        box->buttons().front()->click();
    });
    ui::showMessage(testing_support::deleteQuestion(true));
    // If this is false, no QMessageBox was the active modal widget when the timer fired.
    EXPECT_TRUE(boxShown);
}

TEST(FramedCentring, TheReportPreviewIsCentredFrameIncluded)
{
    testing_support::MemoryRows rows;
    reporting::Report report(testing_support::smallLayout(), rows);
    bool previewShown = false;
    QObject::connect(&report, &reporting::Report::previewOpened, [&](reporting::PreviewWindow* preview) {
        // The timer is parented to the preview, so it is dropped if the preview goes first.
        // Closing the preview lets report.preview() return, and only then is previewShown checked.
        QTimer::singleShot(0, preview, [&, preview] {
            previewShown = true;
            EXPECT_TRUE(waitFor([&] { return framed(*preview); })) << "no window manager framed the preview";
            waitFor([&] { return centred(*preview); });
            EXPECT_EQ(preview->size(), QSize(500, 500));
            expectCentred(*preview);
            preview->close();
        });
    });
    report.preview();
    EXPECT_TRUE(previewShown);
}

}  // namespace

int main(int argc, char** argv)
{
    // The application is created before gtest starts, so every test shares one QApplication.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
