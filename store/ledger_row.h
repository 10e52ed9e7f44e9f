#pragma once

#include "data/field_list.h"

namespace store {

// The eighteen fields of a ledger row, by the names of their components.
struct LedgerFields {
    data::Field* ADOQuery1DSDesigner6;   // 合同号  contract number
    data::Field* ADOQuery1DSDesigner9;   // 凭证号  voucher number
    data::Field* ADOQuery1DSDesigner4;   // 日期    date
    data::Field* ADOQuery1DSDesigner7;   // 卡号    card number
    data::Field* ADOQuery1DSDesigner;    // 序号    serial number (hidden)
    data::Field* ADOQuery1DSDesigner8;   // 产品名称 product name
    data::Field* ADOQuery1DSDesigner5;   // 经手人  person handling (hidden)
    data::Field* ADOQuery1DSDesigner1;   // 数量1   stock-in quantity
    data::Field* ADOQuery1DSDesigner2;   // 收入    stock-in unit price
    data::Field* ADOQuery1total;         // 合计    stock-in amount (computed)
    data::Field* ADOQuery1DSDesigner22;  // 数量2   sales quantity
    data::Field* ADOQuery1DSDesigner10;  // 收汇    US-dollar receipt
    data::Field* ADOQuery1DSDesigner11;  // 汇率    exchange rate
    data::Field* ADOQuery1DSDesigner3;   // 支出    sales unit price (hidden)
    data::Field* ADOQuery1Field;         // 销售金额 sales amount (computed)
    data::Field* ADOQuery1Field2;        // 结存数量 balance quantity (computed)
    data::Field* ADOQuery1Field3;        // 结存金额 balance amount (computed)
    data::Field* ADOQuery1Field4;        // 毛利    gross profit (computed)
};

// Adds the eighteen ledger fields, in field order and with their labels,
// widths, sizes and visibility, to a dataset's field list.
LedgerFields addLedgerFields(data::FieldList& fields);

// Empties the five computed fields (computing always starts from empty).
void clearComputedFields(const LedgerFields& f);

// Works out the five computed fields from the row's own stored values.
void computeLedgerRow(const LedgerFields& f);

// A ledger row on its own, without a database: the field list of the ledger
// query ("ADOQuery1") holding one row.
class LedgerRow {
public:
    LedgerRow();
    data::FieldList& fields() { return fields_; }
    const LedgerFields& byComponent() const { return refs_; }
    data::Field& fieldByName(const QString& name) const { return fields_.fieldByName(name); }
    // Empties the computed fields and works them out again.
    void compute();

private:
    data::FieldList fields_;
    LedgerFields refs_;
};

}  // namespace store
