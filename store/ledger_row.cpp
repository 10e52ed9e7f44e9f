#include "store/ledger_row.h"

#include <cstdint>

namespace store {
namespace {

using data::FieldKind;

struct LedgerField {
    const char* name;
    const char* component;
    FieldKind kind;
    int size;  // characters of a text, digits of a decimal
    const char* label;
    int width;
    bool visible;
    bool computed;
};

// The ledger row as the ledger query presents it, in field order.
constexpr LedgerField kLedgerFields[] = {
    {"合同号", "ADOQuery1DSDesigner6", FieldKind::Text, 50, "", 6, true, false},
    {"凭证号", "ADOQuery1DSDesigner9", FieldKind::Text, 50, "", 8, true, false},
    {"日期", "ADOQuery1DSDesigner4", FieldKind::DateTime, 0, "", 9, true, false},
    {"卡号", "ADOQuery1DSDesigner7", FieldKind::Text, 10, "", 10, true, false},
    {"序号", "ADOQuery1DSDesigner", FieldKind::Text, 5, "卡号", 5, false, false},
    {"产品名称", "ADOQuery1DSDesigner8", FieldKind::Text, 50, "", 16, true, false},
    {"经手人", "ADOQuery1DSDesigner5", FieldKind::Text, 8, "产品信息", 8, false, false},
    {"数量1", "ADOQuery1DSDesigner1", FieldKind::Integer, 0, "入库数量", 7, true, false},
    {"收入", "ADOQuery1DSDesigner2", FieldKind::Decimal, 19, "入库单价", 8, true, false},
    {"合计", "ADOQuery1total", FieldKind::Money, 0, "入库金额", 12, true, true},
    {"数量2", "ADOQuery1DSDesigner22", FieldKind::Integer, 0, "销售数量", 7, true, false},
    {"收汇", "ADOQuery1DSDesigner10", FieldKind::Decimal, 19, "收汇（美元）", 11, true, false},
    {"汇率", "ADOQuery1DSDesigner11", FieldKind::Decimal, 18, "", 8, true, false},
    {"支出", "ADOQuery1DSDesigner3", FieldKind::Decimal, 19, "销售单价", 12, false, false},
    {"销售金额", "ADOQuery1Field", FieldKind::Money, 0, "", 12, true, true},
    {"结存数量", "ADOQuery1Field2", FieldKind::Integer, 0, "", 7, true, true},
    {"结存金额", "ADOQuery1Field3", FieldKind::Money, 0, "", 12, true, true},
    {"毛利", "ADOQuery1Field4", FieldKind::Money, 0, "", 11, true, true},
};

// S(x): a decimal field as a whole number of ten-thousandths (empty is 0).
// A value read from a floating-point column beyond the four-decimal range
// keeps its sign and size rather than failing the row.
long double scaled(const data::Field* f) { return f->asScaledExtended(); }

// The balance quantity keeps the low 32 bits of the difference.
std::int32_t wrappingDifference(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

LedgerFields addLedgerFields(data::FieldList& fields)
{
    data::Field* made[18];
    int i = 0;
    for (const LedgerField& field : kLedgerFields) {
        auto f = std::make_unique<data::Field>(QString::fromUtf8(field.name), field.kind, field.size,
                                               QString::fromUtf8(field.component));
        f->setDisplayLabel(QString::fromUtf8(field.label));
        f->setDisplayWidth(field.width);
        f->setVisible(field.visible);
        f->setCalculated(field.computed);
        made[i++] = f.get();
        fields.add(std::move(f));
    }
    return LedgerFields{made[0],  made[1],  made[2],  made[3],  made[4],  made[5],
                        made[6],  made[7],  made[8],  made[9],  made[10], made[11],
                        made[12], made[13], made[14], made[15], made[16], made[17]};
}

void clearComputedFields(const LedgerFields& f)
{
    for (data::Field* c : {f.ADOQuery1total, f.ADOQuery1Field, f.ADOQuery1Field2, f.ADOQuery1Field3,
                           f.ADOQuery1Field4})
        c->setValue(std::monostate{});
}

void computeLedgerRow(const LedgerFields& f)
{
    // Products and quotients in extended precision from the exact whole-number
    // operands; each result is rounded to a double once, when it is written.
    f.ADOQuery1total->setAsFloat(static_cast<double>(
        static_cast<long double>(f.ADOQuery1DSDesigner1->asInteger()) * scaled(f.ADOQuery1DSDesigner2) /
        10000.0L));

    f.ADOQuery1Field->setAsFloat(static_cast<double>(
        scaled(f.ADOQuery1DSDesigner10) * scaled(f.ADOQuery1DSDesigner11) / 100000000.0L));

    f.ADOQuery1Field2->setAsInteger(
        wrappingDifference(f.ADOQuery1DSDesigner1->asInteger(), f.ADOQuery1DSDesigner22->asInteger()));

    const std::int32_t balance =
        wrappingDifference(f.ADOQuery1DSDesigner1->asInteger(), f.ADOQuery1DSDesigner22->asInteger());
    f.ADOQuery1Field3->setAsFloat(
        static_cast<double>(static_cast<long double>(balance) * scaled(f.ADOQuery1DSDesigner2) / 10000.0L));

    const long double margin = scaled(f.ADOQuery1DSDesigner3) - scaled(f.ADOQuery1DSDesigner2);
    f.ADOQuery1Field4->setAsFloat(static_cast<double>(
        margin * static_cast<long double>(f.ADOQuery1DSDesigner22->asInteger()) / 10000.0L));
}

LedgerRow::LedgerRow() : fields_(QStringLiteral("ADOQuery1")), refs_(addLedgerFields(fields_)) {}

void LedgerRow::compute()
{
    clearComputedFields(refs_);
    computeLedgerRow(refs_);
}

}  // namespace store
