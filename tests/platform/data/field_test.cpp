/*
 * Tests Field, the data layer's typed value holder, and lookups in FieldList. setText parses text
 * by the field's kind, and a parse failure throws data::Error while keeping the old value. Text
 * fields are cut to their size in UTF-16 units without splitting a surrogate pair. setValue acts
 * as a load and skips the write observer, while setText, setAsInteger and clear each notify it.
 * attach redirects reads and writes to an outside Value.
 */
#include "data/field.h"
#include "data/field_list.h"

#include <gtest/gtest.h>

namespace {

using data::Field;
using data::FieldKind;

// One row: the field's kind and display label, the bad text, and the exact message expected.
struct SetTextFailure {
    FieldKind kind;
    const char* label;
    const char* text;
    const char* message;
};

class FieldSetTextFailure : public ::testing::TestWithParam<SetTextFailure> {};

TEST_P(FieldSetTextFailure, RaisesTheMessageAndKeepsTheOldValue)
{
    const auto& c = GetParam();
    Field f("f", c.kind);
    f.setDisplayLabel(QString::fromUtf8(c.label));
    // A valid value is set first, so the test can show that the failed setText leaves it in place.
    f.setText(c.kind == FieldKind::DateTime ? "2024-1-2" : "7");
    const data::Value before = f.value();
    try {
        f.setText(QString::fromUtf8(c.text));
        FAIL() << "no error for " << c.text;
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(f.value(), before);
}

// The number messages name the display label. The DateTime message contains no label, and this
// case's label is empty.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldSetTextFailure,
    ::testing::Values(
        SetTextFailure{FieldKind::Integer, "入库数量", "12a", "'12a' 对于字段 '入库数量' 不是有效的整数值"},
        SetTextFailure{FieldKind::Decimal, "入库单价", "1.2.3", "'1.2.3' 对于字段 '入库单价' 不是有效的浮点值"},
        SetTextFailure{FieldKind::DateTime, "", "2024-2-30", "'2024-2-30' 不是一个有效的日期和时间"}));

TEST(Field, TextIsCutToItsSizeAndEmptyTextIsNotNull)
{
    // The third constructor argument is the size: at most 10 units are kept, so 12 characters lose
    // their last two.
    Field card("卡号", FieldKind::Text, 10);
    card.setText("卡号一二三四五六七八九十");  // 12 characters
    EXPECT_EQ(card.asString(), QString("卡号一二三四五六七八"));
    // Empty text on a Text field stores an empty string, not Null.
    card.setText("");
    EXPECT_FALSE(card.isNull());
    EXPECT_EQ(card.asString(), QString());
}

TEST(Field, CuttingNeverSplitsACharacterOfTwoUnits)
{
    const QString wide = QString::fromUtf8("𠀀");  // two UTF-16 units
    struct Case {
        QString typed, stored;
    };
    // The limit counts UTF-16 units. With nine units before it, the two-unit character would make
    // eleven, so it is dropped whole. With eight before it, the total is exactly ten. Six wide
    // characters are twelve units, so five of them fit.
    const Case cases[] = {
        {"123456789" + wide, "123456789"},      // the pair would straddle the limit: left out
        {"12345678" + wide, "12345678" + wide}, // exactly ten units: kept whole
        {"12345678" + wide + "9", "12345678" + wide},
        {wide + wide + wide + wide + wide + wide, wide + wide + wide + wide + wide},
    };
    for (const Case& c : cases) {
        Field card("卡号", FieldKind::Text, 10);
        card.setText(c.typed);
        EXPECT_EQ(card.asString(), c.stored) << c.typed.toStdString();
    }
}

TEST(Field, EmptyTextEmptiesNumbersAndDates)
{
    for (FieldKind kind : {FieldKind::Integer, FieldKind::Decimal, FieldKind::DateTime}) {
        Field f("f", kind);
        f.setText(kind == FieldKind::DateTime ? "2024-1-2" : "5");
        // For numbers and dates, empty text means Null. The typed readers then return zero and the
        // display text is empty.
        f.setText("");
        EXPECT_TRUE(f.isNull());
        EXPECT_EQ(f.asInteger(), 0);
        EXPECT_EQ(f.asCurrency().scaled, 0);
        EXPECT_EQ(f.displayText(), QString());
    }
}

TEST(Field, ComputedFieldsCannotBeTyped)
{
    Field f("合计", FieldKind::Money);
    // Once calculated, the field throws on typed text and rejects a digit keystroke.
    f.setCalculated(true);
    EXPECT_THROW(f.setText("1"), data::Error);
    EXPECT_FALSE(f.acceptsChar(u'1'));
}

TEST(Field, AcceptsOnlyTheCharactersOfItsKind)
{
    const Field integer("i", FieldKind::Integer);
    const Field decimal("d", FieldKind::Decimal);
    const Field text("t", FieldKind::Text);
    for (QChar c : QString("+-0123456789")) {
        EXPECT_TRUE(integer.acceptsChar(c));
        EXPECT_TRUE(decimal.acceptsChar(c));
    }
    // An integer takes only signs and digits. The decimal field also takes '.', but not ','.
    // Numbers align right and text aligns left.
    for (QChar c : QString(".e ,a中")) EXPECT_FALSE(integer.acceptsChar(c)) << int(c.unicode());
    EXPECT_TRUE(decimal.acceptsChar(u'.'));
    EXPECT_FALSE(decimal.acceptsChar(u','));
    EXPECT_TRUE(text.acceptsChar(u'中'));
    EXPECT_EQ(integer.alignment(), Qt::AlignRight);
    EXPECT_EQ(text.alignment(), Qt::AlignLeft);
}

TEST(Field, WritesReachTheObserverButLoadsDoNot)
{
    Field f("f", FieldKind::Integer);
    int writes = 0;
    f.setWriteObserver([&](Field&) { ++writes; });
    // setValue is the load path, so the observer stays at zero. The three calls that follow each
    // count once, for 3.
    f.setValue(std::int32_t{4});
    EXPECT_EQ(writes, 0);
    f.setText("5");
    f.setAsInteger(6);
    f.clear();
    EXPECT_EQ(writes, 3);
}

TEST(Field, ReadsThroughTheAttachedSlot)
{
    Field f("f", FieldKind::Integer);
    data::Value row1 = std::int32_t{1}, row2 = std::int32_t{2};
    // After attach, the field reads and writes the given Value itself. Moving to row2 and writing
    // 9 leaves row1 at 1.
    f.attach(&row1);
    EXPECT_EQ(f.asInteger(), 1);
    f.attach(&row2);
    f.setAsInteger(9);
    EXPECT_EQ(std::get<std::int32_t>(row2), 9);
    EXPECT_EQ(std::get<std::int32_t>(row1), 1);
}

// Names match ignoring case, and the display label is never used for lookup. The not-found message
// is prefixed with the list's own name. An index past the end throws with the index in its
// message.
TEST(FieldList, LooksUpByNameIgnoringCaseNeverByLabel)
{
    data::FieldList list("ADOQuery1");
    list.add(std::make_unique<Field>("Us", FieldKind::Text));
    auto labelled = std::make_unique<Field>("序号", FieldKind::Text);
    labelled->setDisplayLabel("卡号");
    list.add(std::move(labelled));
    EXPECT_EQ(&list.fieldByName("uS"), &list[0]);
    try {
        list.fieldByName("卡号");
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QString("ADOQuery1: 未发现字段 '卡号'"));
    }
    try {
        list[2];
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QString("列表索引越界 (2)"));
    }
}

}  // namespace
