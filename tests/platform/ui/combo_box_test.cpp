/*
 * Types into an editable ui::ComboBox and checks the completion it makes. The first entry in list
 * order that begins with the typed text fills in the rest as a selection, while the typed
 * characters keep their own case.
 */
#include "tests/platform/ui/app_fixture.h"

#include "ui/combo_box.h"

#include <QLineEdit>
#include <QTest>

namespace {

using testing_support::AppTest;

struct CompletionCase {
    const char* name;
    const char* typed;        // keys in order; '\b' is Backspace
    const char* text;         // the box's text afterwards
    const char* selected;     // its selected part
    int currentIndex;
};

class AutoCompletion : public AppTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(AutoCompletion, CompletesFromTheFirstMatchingEntryKeepingTheTypedCase)
{
    ui::ComboBox box;
    box.addItems({QStringLiteral("Admin"), QStringLiteral("admiral"), QStringLiteral("Bob"),
                  QStringLiteral("张三"), QStringLiteral("张三丰")});
    // Start with no current entry and an empty edit text, so each case types from nothing.
    box.setCurrentIndex(-1);
    box.setEditText(QString());
    box.show();
    box.setFocus();
    // QTest::keyClicks derives a key code from each character, which covers only ASCII, so other
    // characters are sent as a key event carrying just the text.
    for (const QChar c : QString::fromUtf8(GetParam().typed)) {
        if (c == u'\b')
            QTest::keyClick(&box, Qt::Key_Backspace);
        else if (c.unicode() < 128)
            QTest::keyClicks(&box, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    EXPECT_EQ(box.currentText().toStdString(), GetParam().text);
    EXPECT_EQ(box.lineEdit()->selectedText().toStdString(), GetParam().selected);
    EXPECT_EQ(box.currentIndex(), GetParam().currentIndex);
}

// For example, in "adx" the "ad" completes to admin and sets index 0. Then x replaces the selected
// min, no entry begins with adx, and the index stays at 0. "zz" never matched anything, so its
// index stays -1.
INSTANTIATE_TEST_SUITE_P(
    Typing, AutoCompletion,
    ::testing::Values(
        CompletionCase{"lower-case prefix of a capitalised name", "ad", "admin", "min", 0},
        CompletionCase{"the first entry in list order wins", "a", "admin", "dmin", 0},
        CompletionCase{"typing over the completed rest", "admir", "admiral", "al", 1},
        CompletionCase{"no entry begins so", "adx", "adx", "", 0},
        CompletionCase{"backspace deletes the selected rest", "ad\b", "ad", "", 0},
        CompletionCase{"backspace then the character before the caret", "ad\b\b", "a", "", 0},
        CompletionCase{"chinese names", "张", "张三", "三", 3},
        CompletionCase{"a whole entry typed", "bob", "bob", "", 2},
        CompletionCase{"nothing matches at all", "zz", "zz", "", -1}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in test names, so every other
        // character becomes _.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

}  // namespace
