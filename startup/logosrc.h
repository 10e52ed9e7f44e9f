#pragma once

#include "forms/ui_logo.h"
#include "ui/form.h"

// The splash window: borderless, centred, showing the splash picture while
// the database opens and the user list fills.
class Tlogo : public ui::Form, public Ui::TLOGO {
    Q_OBJECT
public:
    explicit Tlogo(QWidget* owner);
};

extern Tlogo* logo;
