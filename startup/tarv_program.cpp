#include "startup/tarv_program.h"

#include "startup/login.h"
#include "startup/logosrc.h"
#include "store/dm.h"
#include "ui/application.h"

#include <QThread>

void runTarv(ui::Application& app)
{
    app.initialize();
    logo = new Tlogo(nullptr);
    logo->show();
    // No message loop runs before the login window shows: paint the
    // splash picture now, before the slow steps.
    logo->updateNow();
    app.createForm(dm2);
    app.createForm(denglu);
    QThread::msleep(1000);
    logo->hide();
    delete logo;
    logo = nullptr;
    app.run();
}
