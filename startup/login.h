#pragma once

#include "forms/ui_login.h"
#include "ui/form.h"

// The login window: lists the user names, checks the typed password against
// the user table and then opens the main window or ends the program.
class Tdenglu : public ui::Form, public Ui::TDENGLU {
    Q_OBJECT
public:
    explicit Tdenglu(QWidget* owner = nullptr);

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();
};

extern Tdenglu* denglu;
