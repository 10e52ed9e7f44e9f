/*
 * Builds the splash window from its generated form and binds its layout.
 */
#include "startup/logosrc.h"

Tlogo* logo = nullptr;

Tlogo::Tlogo(QWidget* owner) : ui::Form(owner)
{
    setupUi(this);
    bindLayout();
}
