/*
 * Tests ui::Application and ui::Form through the AppTest fixture, which builds a fresh application
 * per test and records message boxes instead of showing them. createForm sets the pointer variable
 * it is given before construction and clears it on failure or when the application goes, and the
 * first window made this way becomes the main window. Other tests cover terminate, modal runs that
 * disable the windows showing when they begin and that nest, handlers bound by name whose
 * exceptions end in an error box, and when activation handlers run.
 */
#include "tests/platform/ui/app_fixture.h"

#include "ui/form.h"

#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::AppTest;

// Log written by the PlainForm and DataModule constructors and destructors, so the tests can check
// the order of creation and destruction; tests that read it clear it first.
std::vector<std::string> events;

class PlainForm : public ui::Form {
public:
    explicit PlainForm(QWidget* owner = nullptr, const char* name = "plain") : ui::Form(owner)
    {
        setObjectName(QString::fromUtf8(name));
        resize(100, 50);
        bindLayout();
    }
    ~PlainForm() override { events.push_back("destroyed " + objectName().toStdString()); }
};

struct DataModule {   // not a window: never the main window
    DataModule() { events.push_back("module built"); }
    ~DataModule() { events.push_back("destroyed module"); }
};

// Globals passed to createForm by reference: the application writes the new object into them and,
// as OwnedObjectsAreDestroyedNewestFirst checks, sets them back to null when it destroys that
// object.
PlainForm* first = nullptr;
PlainForm* second = nullptr;
DataModule* module = nullptr;

struct SeesItsReference {
    SeesItsReference();
};
SeesItsReference* seesItsReference = nullptr;
bool referenceSetDuringConstruction = false;
// Records whether the global already pointed at this object while its constructor ran, which holds
// only if createForm assigns the reference before constructing.
SeesItsReference::SeesItsReference()
{
    referenceSetDuringConstruction = seesItsReference == this;
}

struct FailsToBuild {
    FailsToBuild() { throw std::runtime_error("资源 TFAILS 没找到"); }
};
FailsToBuild* failsToBuild = nullptr;

TEST_F(AppTest, FirstWindowCreatedThroughItBecomesTheMainWindow)
{
    events.clear();
    // The data module is made first but is not a window, so the first window made after it is the
    // one that becomes the main window.
    app->createForm(module);
    app->createForm(first, nullptr, "first");
    app->createForm(second, nullptr, "second");
    EXPECT_EQ(app->mainForm(), first);
    ASSERT_NE(module, nullptr);
}

TEST_F(AppTest, OwnedObjectsAreDestroyedNewestFirst)
{
    events.clear();
    app->createForm(module);
    app->createForm(first, nullptr, "first");
    // Destroying the application destroys what it owns in reverse order of creation, so first,
    // made last, goes first.
    app.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"module built", "destroyed first", "destroyed module"}));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(module, nullptr);
}

TEST_F(AppTest, ReferenceIsSetBeforeConstructionAndClearedWhenItFails)
{
    app->createForm(seesItsReference);
    EXPECT_TRUE(referenceSetDuringConstruction);

    // A non-null value, so that the check below can see createForm clear the variable once the
    // constructor throws.
    failsToBuild = reinterpret_cast<FailsToBuild*>(0x1);
    EXPECT_THROW(app->createForm(failsToBuild), std::runtime_error);
    EXPECT_EQ(failsToBuild, nullptr);
}

TEST_F(AppTest, TerminateEndsARunningModalLoopAsCancelledAndTheCallerGoesOn)
{
    app->createForm(first, nullptr, "first");
    PlainForm dialog(nullptr, "dialog");
    // The timer fires inside showModal's loop, so terminate is called while the modal run is in
    // progress.
    whenLoopRuns([this] { app->terminate(); });
    EXPECT_EQ(dialog.showModal(), ui::ModalResult::Cancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(app->terminated());
    app->run();   // returns at once: termination was requested
    // A modal window shown after termination does not wait either.
    EXPECT_EQ(dialog.showModal(), ui::ModalResult::Cancel);
}

TEST_F(AppTest, TheCloseBoxCancelsAModalWindowAndClosingTheMainWindowTerminates)
{
    app->createForm(first, nullptr, "first");
    PlainForm dialog(nullptr, "dialog");
    // Closing the dialog through its close box ends the modal run as Cancel but, unlike closing
    // the main window below, does not terminate the application.
    whenLoopRuns([&dialog] { dialog.close(); });
    EXPECT_EQ(dialog.showModal(), ui::ModalResult::Cancel);
    EXPECT_FALSE(app->terminated());

    // first is the main window, so closing it from inside run ends run and marks the application
    // terminated.
    whenLoopRuns([] { first->close(); });
    app->run();
    EXPECT_TRUE(app->terminated());
}

// A form whose button, and on request the form's own OnCreate property, name handlers. bindLayout
// looks the names up among those given to registerHandler, and a name not registered makes
// construction throw.
class FormWithHandlers : public ui::Form {
public:
    explicit FormWithHandlers(const char* handlerName, bool failInCreate = false)
    {
        button = new QPushButton(this);
        button->setProperty("OnClick", QString::fromUtf8(handlerName));
        if (failInCreate)
            setProperty("OnCreate", QStringLiteral("FormCreate"));
        // Registered in every case, but only run when failInCreate sets OnCreate to its name.
        registerHandler(QStringLiteral("FormCreate"), [] { throw std::runtime_error("创建失败"); });
        registerHandler(QStringLiteral("Button1Click"), [this] {
            ++clicks;
            throw std::runtime_error("ADOQuery1: 无法在关闭的数据集上执行该操作");
        });
        bindLayout();
        // Only reached if bindLayout returned, which the creation-failure test uses to show that a
        // throwing OnCreate handler does not abort construction.
        created = true;
    }
    QPushButton* button;
    int clicks = 0;
    bool created = false;
};

TEST_F(AppTest, AFailingHandlerIsShownInTheErrorBoxAndTheProgramGoesOn)
{
    FormWithHandlers form("Button1Click");
    // Each click runs the throwing handler. The exception is caught and shown as one error box per
    // click, and the button goes on working.
    form.button->click();
    form.button->click();
    EXPECT_EQ(form.clicks, 2);
    ASSERT_EQ(boxes.shown.size(), 2u);
    // Captioned with the title taken from this program file's name.
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("ui_tests"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ADOQuery1: 无法在关闭的数据集上执行该操作."));
    EXPECT_EQ(boxes.shown[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(boxes.shown[0].buttons, ui::ButtonOk);
}

TEST_F(AppTest, AFailingCreationHandlerIsShownAndTheWindowIsStillBuilt)
{
    FormWithHandlers form("Button1Click", true);
    EXPECT_TRUE(form.created);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("创建失败."));
}

TEST_F(AppTest, ALayoutNamingAMissingHandlerFailsTheCreation)
{
    try {
        FormWithHandlers form("Button9Click");
        FAIL() << "built a window whose handler does not exist";
    } catch (const std::runtime_error& failure) {
        // The exception escapes the constructor, and its message names the handler that could not
        // be found.
        EXPECT_NE(std::string(failure.what()).find("Button9Click"), std::string::npos);
    }
}

class CountsActivations : public ui::Form {
public:
    CountsActivations()
    {
        resize(100, 50);
        setProperty("OnActivate", QStringLiteral("FormActivate"));
        registerHandler(QStringLiteral("FormActivate"), [this] { ++activations; });
        bindLayout();
    }
    int activations = 0;
};

TEST_F(AppTest, ActivationHandlerRunsOnFirstShowAndOnReturnFromAnotherNonModalWindow)
{
    CountsActivations main;
    main.show();
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(main.activations, 1);

    PlainForm preview(nullptr, "preview");   // another non-modal window of the program
    preview.show();
    QApplication::setActiveWindow(&preview);
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(main.activations, 2);

    PlainForm dialog(nullptr, "dialog");     // a modal window closing over it does not count
    whenLoopRuns([&dialog] {
        QApplication::setActiveWindow(&dialog);
        dialog.close();
    });
    dialog.showModal();
    // Reactivating main after a modal window counts nothing, unlike returning from the non-modal
    // preview above.
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(main.activations, 2);

    QEvent away(QEvent::ApplicationDeactivate);   // to another program and back
    QApplication::sendEvent(app.get(), &away);
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(main.activations, 2);
}

// A window with one button that counts its clicks.
class ClickCounter : public ui::Form {
public:
    explicit ClickCounter(const char* name)
    {
        setObjectName(QString::fromUtf8(name));
        resize(120, 60);
        button = new QPushButton(QStringLiteral("OK"), this);
        button->setGeometry(10, 10, 80, 30);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        bindLayout();
    }
    QPushButton* button;
    int clicks = 0;
};

TEST_F(AppTest, AModalRunDisablesTheWindowsShowingWhenItBeginsAndNoWindowOpenedDuringIt)
{
    ClickCounter main("main");
    main.show();
    ClickCounter hidden("hidden");   // not showing: left alone, like on the desktop
    ClickCounter modal("modal");
    std::unique_ptr<ClickCounter> later;

    whenLoopRuns([&] {
        EXPECT_EQ(app->activeModalForm(), &modal);
        // While the modal run lasts, only main, which was showing when it began, is disabled;
        // hidden and modal itself are not.
        EXPECT_TRUE(app->isDisabled(&main));
        EXPECT_FALSE(app->isDisabled(&hidden));
        EXPECT_FALSE(app->isDisabled(&modal));

        // The window showing before the run takes no click, key or close box.
        QTest::mouseClick(main.button, Qt::LeftButton);
        main.button->setFocus();
        QTest::keyClick(main.button, Qt::Key_Space);
        EXPECT_EQ(main.clicks, 0);

        // A window opened during the run (a preview, say) works as usual.
        later = std::make_unique<ClickCounter>("later");
        later->show();
        EXPECT_FALSE(app->isDisabled(later.get()));
        QTest::mouseClick(later->button, Qt::LeftButton);
        EXPECT_EQ(later->clicks, 1);

        QTest::mouseClick(modal.button, Qt::LeftButton);
        EXPECT_EQ(modal.clicks, 1);
        modal.close();
    });
    // modal was closed inside its own loop, so the run ends as Cancel and the windows it disabled
    // take input again.
    EXPECT_EQ(modal.showModal(), ui::ModalResult::Cancel);

    // The run is over: the window takes input again.
    EXPECT_FALSE(app->isDisabled(&main));
    EXPECT_EQ(app->activeModalForm(), nullptr);
    QTest::mouseClick(main.button, Qt::LeftButton);
    EXPECT_EQ(main.clicks, 1);
}

TEST_F(AppTest, ModalRunsNestAndAWindowOpenedInTheOuterRunIsDisabledByTheInnerOne)
{
    ClickCounter login("login");         // hidden when the main window runs
    ClickCounter main("main");
    ClickCounter box("box");
    std::unique_ptr<ClickCounter> preview;

    whenLoopRuns([&] {
        preview = std::make_unique<ClickCounter>("preview");   // opened from the main window
        preview->show();
        whenLoopRuns([&] {
            // A modal box over the main window holds up the main window and
            // the preview alike.
            EXPECT_TRUE(app->isDisabled(&main));
            // preview was opened during main's run and so was not disabled by it. box's run began
            // while preview was showing, so box disables it, and the two clicks here are dropped.
            EXPECT_TRUE(app->isDisabled(preview.get()));
            QTest::mouseClick(preview->button, Qt::LeftButton);
            QTest::mouseClick(main.button, Qt::LeftButton);
            box.close();
        });
        box.showModal();
        EXPECT_FALSE(app->isDisabled(preview.get()));
        QTest::mouseClick(preview->button, Qt::LeftButton);
        QTest::mouseClick(main.button, Qt::LeftButton);
        main.close();
    });
    main.showModal();
    // Only the clicks made after box's run ended count, one per window; main takes them because it
    // is the modal window of the outer run.
    EXPECT_EQ(preview->clicks, 1);
    EXPECT_EQ(main.clicks, 1);
}

TEST_F(AppTest, ActivationRunsOnReturnFromAWindowThatFreedItselfOnClose)
{
    CountsActivations main;
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(main.activations, 1);

    auto* preview = new PlainForm(nullptr, "preview");
    // Qt deletes the preview after close through a deferred delete event, which sendPostedEvents
    // below dispatches so the preview is really freed before main is activated again.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    QApplication::setActiveWindow(preview);
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The desktop may report the program inactive for a moment in between.
    QEvent away(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(app.get(), &away);
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(main.activations, 2);
}

TEST_F(AppTest, ClickingAWindowDisabledByAModalRunBringsTheModalWindowBack)
{
    CountsActivations main;
    main.show();
    QApplication::setActiveWindow(&main);
    PlainForm box(nullptr, "box");
    whenLoopRuns([&] {
        QApplication::setActiveWindow(&box);
        QApplication::setActiveWindow(&main);   // the user clicks the main window
        EXPECT_EQ(main.activations, 1) << "a disabled window is not activated";
        // QTest::qWait processes events for 20 ms, in which the application makes box the active
        // window again.
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), &box);
        box.close();
    });
    box.showModal();
    EXPECT_EQ(main.activations, 1);
}

TEST_F(AppTest, TheLastResortBoxNamesTheFailureTheProgramAndItsMessage)
{
    ui::showLastResortBox(std::runtime_error("资源 TDENGLU 没找到"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("应用程序错误"));
    EXPECT_EQ(boxes.shown[0].icon, ui::MessageIcon::Error);
    // The text gives the exception's type name and the program's name on its first line, and the
    // message with a full stop added on the second.
    EXPECT_EQ(boxes.shown[0].text.toStdString(),
              "异常 std::runtime_error 发生在模块 ui_tests 中的 00000000 位置.\n资源 TDENGLU 没找到.");
}

}  // namespace
