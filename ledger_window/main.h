#pragma once

#include "ui/form.h"
#include "ui_main.h"

// The main window: the page control with its three pages, the menus, the
// record actions and the status-bar clock. The pages' content is added to
// the layout and to this class as the pages are built.
class TForm1 : public ui::Form, public Ui::TFORM1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner);

    void N8Click();
    void N10Click();
    void N12Click();
    void N14Click();
    void N5Click();
    void Timer1Timer();

private:
    void showPage(QWidget* page);
};
