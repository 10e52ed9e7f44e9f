/*
 * Builds the about box from its generated form, then binds its layout.
 */
#include "ledger_window/about.h"

TAboutBox::TAboutBox(QWidget* owner) : ui::Form(owner)
{
    setupUi(this);
    bindLayout();
}
