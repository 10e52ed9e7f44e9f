/*
 * Tests store::LedgerRow, the ledger record of eighteen fields, five of which compute() works out
 * from the stored ones. The parameterised cases each write some stored fields by name, call
 * compute(), and compare the display text of all five results. The plain tests cover the field
 * layout, lookup by name against display labels, the message for text that is not an integer, how
 * decimals and dates are shown, and how the computed fields are emptied. In the cases, amount in
 * is quantity in × price in, sales amount is receipt × rate, and the balance quantity is quantity
 * in − quantity sold.
 */
#include "store/ledger_row.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

using store::LedgerRow;

// Stored values of one row (empty where not given) and the five computed
// results as shown with the Chinese (PRC) regional settings.
struct ComputeCase {
    const char* what;
    // An empty optional means the quantity field is never written.
    std::optional<int> quantityIn, quantitySold;
    // A null pointer leaves the field as the new row has it; any other text goes through the
    // field's own setText parsing.
    const char* priceIn;
    const char* receipt;
    const char* rate;
    const char* priceSold;
    const char* amountIn;
    const char* salesAmount;
    const char* balanceQuantity;
    const char* balanceAmount;
    const char* grossProfit;
};

class LedgerCompute : public ::testing::TestWithParam<ComputeCase> {};

TEST_P(LedgerCompute, WorksOutTheFiveColumnsFromTheRowAlone)
{
    const ComputeCase& c = GetParam();
    LedgerRow row;
    // Fields whose case text is null are skipped, so they keep their state as newly built.
    auto put = [&](const char* name, const char* text) {
        if (text)
            row.fieldByName(QString::fromUtf8(name)).setText(QString::fromUtf8(text));
    };
    if (c.quantityIn)
        row.fieldByName("数量1").setAsInteger(*c.quantityIn);
    if (c.quantitySold)
        row.fieldByName("数量2").setAsInteger(*c.quantitySold);
    put("收入", c.priceIn);
    put("收汇", c.receipt);
    put("汇率", c.rate);
    put("支出", c.priceSold);
    // All five results are read only after this one call.
    row.compute();

    EXPECT_EQ(row.fieldByName("合计").displayText(), QString::fromUtf8(c.amountIn));
    EXPECT_EQ(row.fieldByName("销售金额").displayText(), QString::fromUtf8(c.salesAmount));
    EXPECT_EQ(row.fieldByName("结存数量").displayText(), QString::fromUtf8(c.balanceQuantity));
    EXPECT_EQ(row.fieldByName("结存金额").displayText(), QString::fromUtf8(c.balanceAmount));
    EXPECT_EQ(row.fieldByName("毛利").displayText(), QString::fromUtf8(c.grossProfit));
}

// Worked results: "amounts" gives 10 × 1234.5678 = 12345.678, shown as ¥12,345.68, and 1000.5 ×
// 8.2765 = 8280.63825, shown as ¥8,280.64. The balance amount is the balance quantity × price in,
// as in 5 − 8 = −3 and −3 × 100 = −300. Gross profit is quantity sold × (sales price − price in):
// 9 × (100 − 1) = 891, and 3 × (0 − 5) = −15 when there is no sales price. With no receipt the
// sales amount is zero even when a rate is given.
INSTANTIATE_TEST_SUITE_P(
    Rules, LedgerCompute,
    ::testing::Values(
        ComputeCase{"all empty", {}, {}, nullptr, nullptr, nullptr, nullptr,
                    "¥0.00", "¥0.00", "0", "¥0.00", "¥0.00"},
        ComputeCase{"amounts", 10, {}, "1234.5678", "1000.5", "8.2765", nullptr,
                    "¥12,345.68", "¥8,280.64", "10", "¥12,345.68", "¥0.00"},
        ComputeCase{"held below the half", 3, {}, "0.005", nullptr, nullptr, nullptr,
                    "¥0.01", "¥0.00", "3", "¥0.01", "¥0.00"},
        ComputeCase{"exact half", 1, {}, "2.125", nullptr, nullptr, nullptr,
                    "¥2.13", "¥0.00", "1", "¥2.13", "¥0.00"},
        ComputeCase{"negative balance", 5, 8, "100", nullptr, nullptr, nullptr,
                    "¥500.00", "¥0.00", "-3", "¥-300.00", "¥-800.00"},
        ComputeCase{"loss without a sales price", {}, 3, "5", nullptr, nullptr, nullptr,
                    "¥0.00", "¥0.00", "-3", "¥-15.00", "¥-15.00"},
        ComputeCase{"profit", {}, 3, "5", nullptr, nullptr, "7",
                    "¥0.00", "¥0.00", "-3", "¥-15.00", "¥6.00"},
        ComputeCase{"no receipt", 2, 9, "1", nullptr, "8", "100",
                    "¥2.00", "¥0.00", "-7", "¥-7.00", "¥891.00"},
        // The balance quantity keeps the low 32 bits of the difference.
        ComputeCase{"32-bit wrap", 2147483647, -1, "1", nullptr, nullptr, nullptr,
                    "¥2,147,483,647.00", "¥0.00", "-2147483648", "¥-2,147,483,648.00", "¥1.00"}),
    [](const auto& info) {
        // Spaces and hyphens become underscores so that each case name is a valid test name, as in
        // 32_bit_wrap.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ' || ch == '-') ch = '_';
        return name;
    });

// Only 序号, 经手人 and 支出 are hidden, and they come in field order.
TEST(LedgerRow, HasEighteenFieldsWithThreeHidden)
{
    LedgerRow row;
    ASSERT_EQ(row.fields().count(), 18);
    QStringList hidden;
    for (const auto& f : row.fields())
        if (!f->visible())
            hidden << f->fieldName();
    EXPECT_EQ(hidden, QStringList({"序号", "经手人", "支出"}));
}

TEST(LedgerRow, CardNumberByNameIsFieldFourNeverTheHiddenSerial)
{
    LedgerRow row;
    // Lookup by name goes by the field name. It returns the field at index 3, which has size 10,
    // and never the field at index 4 that only carries 卡号 as its label.
    EXPECT_EQ(&row.fieldByName("卡号"), &row.fields()[3]);
    EXPECT_EQ(row.fields()[4].displayLabel(), QString("卡号"));
    EXPECT_EQ(row.fieldByName("卡号").size(), 10);
}

TEST(LedgerRow, IntegerMessageNamesTheFieldByItsLabel)
{
    LedgerRow row;
    row.fieldByName("数量1").setAsInteger(4);
    try {
        row.fieldByName("数量1").setText("12a");
        FAIL();
    } catch (const data::Error& e) {
        // The message quotes the text and names the field by its label 入库数量, not by its column
        // name 数量1.
        EXPECT_EQ(e.message(), QString("'12a' 对于字段 '入库数量' 不是有效的整数值"));
    }
    // A refused setText leaves the earlier value 4 in place.
    EXPECT_EQ(row.fieldByName("数量1").asInteger(), 4);
}

TEST(LedgerRow, DecimalsShowPlainAndDatesShowTimeOnlyWhenSet)
{
    LedgerRow row;
    row.fieldByName("收入").setText("12.5");
    row.fieldByName("汇率").setText("20");
    // Decimal fields show no trailing zeros: 12.5 stays "12.5" and 20 stays "20".
    EXPECT_EQ(row.fieldByName("收入").displayText(), QString("12.5"));
    EXPECT_EQ(row.fieldByName("汇率").displayText(), QString("20"));
    row.fieldByName("日期").setText("2024-6-1");
    EXPECT_EQ(row.fieldByName("日期").displayText(), QString("2024-6-1"));
    row.fieldByName("日期").setText("2024-6-1 14:30");
    // Once a time is given it is shown with seconds added.
    EXPECT_EQ(row.fieldByName("日期").displayText(), QString("2024-6-1 14:30:00"));
}

TEST(LedgerRow, ComputingStartsFromEmpty)
{
    LedgerRow row;
    EXPECT_TRUE(row.fieldByName("合计").isNull());
    // This call empties all five computed fields, not just 合计.
    store::clearComputedFields(row.byComponent());
    for (const char* name : {"合计", "销售金额", "结存数量", "结存金额", "毛利"})
        EXPECT_TRUE(row.fieldByName(name).isNull()) << name;
    row.fieldByName("合同号").setText("HT-1");
    // Setting only 合同号 is enough: compute() fills all five, with the zero results of the "all
    // empty" case.
    row.compute();
    for (const char* name : {"合计", "销售金额", "结存数量", "结存金额", "毛利"})
        EXPECT_FALSE(row.fieldByName(name).isNull()) << name;
}

}  // namespace
