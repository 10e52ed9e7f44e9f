#pragma once

// Ledger rows for write tests: deterministic values for the columns of the
// ledger table, by row number.

#include "jet/database_creator.h"
#include "jet/database_writer.h"
#include "jet/format.h"

#include "tools/ledger_demo.h"

#include <string>

namespace testing_support {

inline std::u16string contractNumber(int n) {
    static const char16_t* names[] = {u"合同甲-", u"合同乙-", u"合同丙-"};
    std::u16string s = names[n % 3];
    s += static_cast<char16_t>(u'0' + (n / 3) % 10);
    s += static_cast<char16_t>(u'0' + (n / 30) % 10);
    return s;
}

inline jet::ColumnValues ledgerRow(int n) {
    jet::Decimal rate;
    rate.scale = 4;
    rate.precision = 18;
    rate.low = 60000 + static_cast<std::uint64_t>(n);
    return {
        {"合同号", contractNumber(n)},
        {"凭证号", std::u16string(u"记字第") + std::u16string(1, char16_t(u'0' + n % 10)) + u"号"},
        {"日期", jet::DateTime{37622.0 + n}},
        {"卡号", std::u16string(u"card") + std::u16string(1, char16_t(u'0' + n % 10))},
        {"产品名称", std::u16string(u"水泥42.5级")},
        {"经手人", std::u16string(u"王五")},
        {"数量1", std::int32_t(100 + n)},
        {"收入", jet::Currency{123456 + n}},
        {"数量2", std::int32_t(n)},
        {"收汇", jet::Currency{99990000}},
        {"汇率", rate},
        {"支出", jet::Currency{-5000}},
    };
}

// The ledger table with an AutoNumber primary key "ID" and a text index on
// `contractIndexColumns`, created with `rows` rows of ledgerRow().
inline void createIndexedLedger(const std::string& path, int rows,
                                std::vector<std::string> contractIndexColumns = {"合同号"}) {
    auto newTable = jettool::ledgerTable();
    jet::NewColumn id;
    id.name = "ID";
    id.type = jet::format::column_type::kLong;
    id.autoNumber = true;
    newTable.columns.insert(newTable.columns.begin(), id);
    newTable.indexes = {{"PrimaryKey", {"ID"}, true, false, false}, {"合同号", contractIndexColumns, false, false, false}};
    jet::DatabaseCreator creator(path);
    creator.addTable(newTable);
    for (int n = 0; n < rows; ++n) creator.insertRow("lodr", ledgerRow(n));
    creator.commit();
}

}  // namespace testing_support
