// Shows each window of the program in turn on the display in force and saves
// a picture of the screen for each, to be looked at as a user would see
// them. Run from a folder holding a "tarv.mdb" (scripts/screenshots does it
// under a virtual display); the pictures go into the folder given.
#include "ledger_window/about.h"
#include "ledger_window/main.h"
#include "startup/login.h"
#include "startup/logosrc.h"
#include "store/dm.h"
#include "ui/application.h"

#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

QString outputFolder;

void shoot(const char* name)
{
    QTest::qWait(300);
    const QString file = QDir(outputFolder).filePath(QString::fromUtf8(name) + ".png");
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv)
{
    int qtArgc = 1;
    ui::Application app(qtArgc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_shots OUTPUT_FOLDER (run where tarv.mdb is)\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    app.initialize();

    logo = new Tlogo(nullptr);
    logo->show();
    logo->updateNow();
    shoot("1-splash");
    app.createForm(dm2);
    app.createForm(denglu);
    delete logo;
    logo = nullptr;

    denglu->show();
    denglu->activateWindow();
    shoot("2-login");
    denglu->hide();

    auto* main = new TForm1(denglu);
    main->show();
    main->activateWindow();
    QTest::qWait(1200);   // one clock tick
    shoot("3-main");
    main->N1->popup(main->mapToGlobal(main->MainMenu1->actionGeometry(main->N1->menuAction()).bottomLeft()));
    shoot("4-main-menu");
    main->N1->hide();
    main->N2->popup(main->mapToGlobal(main->MainMenu1->actionGeometry(main->N2->menuAction()).bottomLeft()));
    shoot("5-main-edit-menu");
    main->N2->hide();

    QTimer::singleShot(0, [] {
        shoot("6-about");
        if (QWidget* box = ui::Application::instance()->activeModalForm())
            box->close();
    });
    main->N5Click();
    return 0;
}
