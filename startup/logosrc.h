#pragma once

#include "ui/form.h"
#include "ui_logo.h"

// The splash window: borderless, centred, showing the splash picture while
// the database opens and the user list fills.
class Tlogo : public ui::Form, public Ui::TLOGO {
    Q_OBJECT
public:
    explicit Tlogo(QWidget* owner);
};

extern Tlogo* logo;
