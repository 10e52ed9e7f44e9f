#pragma once

// The ledger's two tables as this program creates and expects them: `lodr`,
// the ledger, and `new`, the users. Declared once here, as plain data, for
// the demo database, the tools and the tests. The data module's fields
// (dm2.json) name the same columns.

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace store {

enum class ColumnKind { Text, DateTime, Long, Currency, Numeric };

struct ColumnDeclaration {
    const char* name;  // UTF-8
    ColumnKind kind;
    int textChars = 0;  // text: the most characters it holds
    int precision = 0;  // numeric: digits, and digits after the point
    int scale = 0;
};

inline constexpr char kLedgerTable[] = "lodr";
inline constexpr ColumnDeclaration kLedgerColumns[] = {
    {"合同号", ColumnKind::Text, 50},       {"凭证号", ColumnKind::Text, 50},    {"日期", ColumnKind::DateTime},
    {"卡号", ColumnKind::Text, 10},         {"序号", ColumnKind::Text, 5},       {"产品名称", ColumnKind::Text, 50},
    {"经手人", ColumnKind::Text, 8},        {"数量1", ColumnKind::Long},         {"收入", ColumnKind::Currency},
    {"数量2", ColumnKind::Long},            {"收汇", ColumnKind::Currency},      {"汇率", ColumnKind::Numeric, 0, 18, 4},
    {"支出", ColumnKind::Currency},
};

inline constexpr char kUserTable[] = "new";
inline constexpr ColumnDeclaration kUserColumns[] = {{"us", ColumnKind::Text, 50}, {"pw", ColumnKind::Text, 50}};

// Where a ledger column stands in the table as created here.
constexpr std::size_t ledgerColumnIndex(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kLedgerColumns); ++i) {
        if (kLedgerColumns[i].name == name)
            return i;
    }
    throw std::invalid_argument("no such ledger column");
}

}  // namespace store
