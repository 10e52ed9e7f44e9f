#pragma once

#include "forms/ui_about.h"
#include "ui/form.h"

// The about box: names the program and the firm; fixed texts and one picture.
class TAboutBox : public ui::Form, public Ui::TABOUTBOX {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);
};
