/*
 * Checks which button of a login-like form a key press reaches. Return or keypad Enter presses the
 * focused button, or else the default OK button, and Escape presses the button whose cancel
 * property is set. Shift, Control or Alt with these keys presses nothing, and a dropped-down combo
 * list takes Return and Escape itself.
 */
#include "tests/platform/ui/app_fixture.h"

#include "ui/combo_box.h"
#include "ui/form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using testing_support::AppTest;

// A window like the login: an edit, a combo box, a default and a cancel button.
class KeysForm : public ui::Form {
public:
    KeysForm()
    {
        resize(200, 120);
        okButton = new QPushButton(QStringLiteral("OK"), this);
        okButton->setDefault(true);
        okButton->setProperty("OnClick", QStringLiteral("OkClick"));
        cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        // Marks the button that Escape presses, whatever holds the focus, as the Escape cases
        // show.
        cancelButton->setProperty("cancel", true);
        cancelButton->setProperty("OnClick", QStringLiteral("CancelClick"));
        cancelButton->move(100, 0);
        edit = new QLineEdit(this);
        edit->move(0, 40);
        combo = new ui::ComboBox(this);
        combo->move(0, 80);
        combo->addItems({QStringLiteral("Alice"), QStringLiteral("bob")});
        registerHandler(QStringLiteral("OkClick"), [this] { pressed += "ok "; });
        registerHandler(QStringLiteral("CancelClick"), [this] { pressed += "cancel "; });
        bindLayout();
    }
    QPushButton* okButton;
    QPushButton* cancelButton;
    QLineEdit* edit;
    ui::ComboBox* combo;
    // Handler names in the order they ran, each followed by a space; empty when no button was
    // pressed.
    std::string pressed;
};

struct KeyCase {
    const char* focus;   // "edit", "ok", "cancel", "combo"
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* pressed;
};

class DialogKeys : public AppTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, PressTheRightButton)
{
    KeysForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    const std::string focus = GetParam().focus;
    // Maps the case's focus name to its widget; any name but ok, cancel and combo means the edit.
    QWidget* target = focus == "ok" ? static_cast<QWidget*>(form.okButton)
                      : focus == "cancel" ? form.cancelButton
                      : focus == "combo" ? static_cast<QWidget*>(form.combo)
                                         : form.edit;
    target->setFocus();
    // The key goes to the widget that really holds the focus, which for the editable combo box can
    // be its inner line edit rather than the box.
    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(form.pressed, GetParam().pressed);
}

// With the focus on Cancel, Return presses Cancel rather than the default button.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    ::testing::Values(KeyCase{"edit", Qt::Key_Return, Qt::NoModifier, "ok "},
                      KeyCase{"edit", Qt::Key_Enter, Qt::KeypadModifier, "ok "},
                      KeyCase{"combo", Qt::Key_Return, Qt::NoModifier, "ok "},
                      KeyCase{"cancel", Qt::Key_Return, Qt::NoModifier, "cancel "},
                      KeyCase{"ok", Qt::Key_Return, Qt::NoModifier, "ok "},
                      KeyCase{"edit", Qt::Key_Escape, Qt::NoModifier, "cancel "},
                      KeyCase{"ok", Qt::Key_Escape, Qt::NoModifier, "cancel "},
                      KeyCase{"edit", Qt::Key_Return, Qt::ShiftModifier, ""},
                      KeyCase{"edit", Qt::Key_Return, Qt::ControlModifier, ""},
                      KeyCase{"edit", Qt::Key_Escape, Qt::AltModifier, ""}));

TEST_F(AppTest, ADroppedDownComboListTakesEnterAndEsc)
{
    KeysForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.combo->setFocus();
    // Each key is pressed with the list open and must close it without pressing OK or Cancel.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        form.combo->showPopup();
        ASSERT_TRUE(form.combo->view()->isVisible());
        QTest::keyClick(form.combo->view(), key);
        EXPECT_FALSE(form.combo->view()->isVisible());
    }
    EXPECT_EQ(form.pressed, "");
    // Nothing typed or chosen was added to the list.
    EXPECT_EQ(form.combo->count(), 2);
}

}  // namespace
