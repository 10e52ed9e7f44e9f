// A bitmap button's left press: it takes the focus first, and stays up when
// the control being left keeps the focus; a press on a window not yet active
// goes through, the focus coming with the activation.

#include "tests/platform/ui/app_fixture.h"

#include "ui/bit_btn.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using BitBtnTest = testing_support::AppTest;

// An edit that will not let the focus go, as an edit with text that does not
// convert does.
class KeepingEdit : public QLineEdit {
protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (event->reason() == Qt::MouseFocusReason)
            setFocus(Qt::OtherFocusReason);
    }
};

struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(&edit);
        layout->addWidget(&button);
        QObject::connect(&button, &QAbstractButton::clicked, [this] { ++clicks; });
        widget.show();
    }
    QWidget widget;
    KeepingEdit edit;
    ui::BitBtn button;
    int clicks = 0;
};

TEST_F(BitBtnTest, APressThatTheFocusedControlRefusesLeavesTheButtonUp)
{
    Window window;
    QApplication::setActiveWindow(&window.widget);
    window.edit.setFocus();
    QTest::mouseClick(&window.button, Qt::LeftButton);
    EXPECT_EQ(window.clicks, 0);
    EXPECT_EQ(QApplication::focusWidget(), &window.edit);
}

TEST_F(BitBtnTest, APressOnAWindowNotYetActiveClicksAndTheFocusFollowsTheActivation)
{
    Window window;
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window.widget.isActiveWindow());
    QTest::mouseClick(&window.button, Qt::LeftButton);
    EXPECT_EQ(window.clicks, 1);
    QApplication::setActiveWindow(&window.widget);
    EXPECT_EQ(QApplication::focusWidget(), &window.button);
}

}  // namespace
