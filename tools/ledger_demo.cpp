/*
 * Builds the ledger's two tables from the store's column declarations and writes a new database
 * with demo content: one user row and twenty generated ledger rows, all added through one
 * DatabaseCreator and committed once at the end. demoLedgerRow derives every field from its row
 * number alone, so the same n gives the same row each time.
 */
#include "tools/ledger_demo.h"

#include "jet/format.h"
#include "jet/text.h"

#include "tools/value_parsing.h"

#include "store/ledger_tables.h"

#include <stdexcept>

namespace jettool {
namespace {

// Each store column kind maps to one Jet type code; a value outside the switch throws instead of
// producing a wrong code.
std::uint8_t jetType(store::ColumnKind kind) {
    namespace C = jet::format::column_type;
    switch (kind) {
        case store::ColumnKind::Text: return C::kText;
        case store::ColumnKind::DateTime: return C::kDateTime;
        case store::ColumnKind::Long: return C::kLong;
        case store::ColumnKind::Currency: return C::kCurrency;
        case store::ColumnKind::Numeric: return C::kNumeric;
    }
    throw std::logic_error("unknown column kind");
}

// The declaration array is taken by reference so N is its length; precision and scale are copied
// only for Numeric columns, and other columns keep the values a fresh NewColumn holds.
template <std::size_t N>
jet::NewTable table(const char* name, const store::ColumnDeclaration (&declared)[N]) {
    jet::NewTable t;
    t.name = name;
    for (const store::ColumnDeclaration& d : declared) {
        jet::NewColumn c;
        c.name = d.name;
        c.type = jetType(d.kind);
        c.textChars = static_cast<std::uint16_t>(d.textChars);
        if (d.kind == store::ColumnKind::Numeric) {
            c.precision = static_cast<std::uint8_t>(d.precision);
            c.scale = static_cast<std::uint8_t>(d.scale);
        }
        t.columns.push_back(c);
    }
    return t;
}

// Currency counts ten-thousandths: money(1200, 5678) is 1200 * 10000 + 5678 = 12005678, which
// prints as 1200.5678.
jet::Currency money(std::int64_t yuan, std::int64_t tenThousandths = 0) { return {yuan * 10000 + tenThousandths}; }

}  // namespace

jet::NewTable ledgerTable() { return table(store::kLedgerTable, store::kLedgerColumns); }

jet::NewTable userTable() { return table(store::kUserTable, store::kUserColumns); }

jet::ColumnValues demoLedgerRow(int n) {
    static const char16_t* contracts[] = {u"HT2003-001", u"HT2003-002", u"HT2003-017"};
    static const char16_t* products[] = {u"水泥42.5级", u"铜线2.5平方", u"螺纹钢Φ20"};
    static const char16_t* handlers[] = {u"王五", u"赵六", u"李四"};
    static const double firstDay = parseJetDate("2003-01-06");
    // Contracts and products cycle with k, handlers with n % 3 as well; the date advances three
    // days per row and wraps after 360 days from the first day.
    const int k = n % 3;
    jet::Decimal rate;
    rate.precision = 18;
    rate.scale = 4;
    // With scale 4 the value is low / 10000, so the rate runs from 8.2765 when n % 7 is 0 up to
    // 8.2771.
    rate.low = 82765 + static_cast<std::uint64_t>(n % 7);  // 8.2765 ...
    std::u16string voucher = u"记字第";
    for (char c : std::to_string(1000 + n)) voucher += static_cast<char16_t>(c);
    voucher += u"号";
    std::u16string card = u"K";
    for (char c : std::to_string(95959100 + n)) card += static_cast<char16_t>(c);
    std::u16string serial;
    for (char c : std::to_string(10000 + n % 90000)) serial += static_cast<char16_t>(c);
    return {{"合同号", std::u16string(contracts[k])},
            {"凭证号", voucher},
            {"日期", jet::DateTime{firstDay + (n * 3) % 360}},
            {"卡号", card},
            {"序号", serial},
            {"产品名称", std::u16string(products[k])},
            {"经手人", std::u16string(handlers[n % 3])},
            {"数量1", std::int32_t(10 + (n * 7) % 90)},
            {"收入", money(1200 + (n * 37) % 800, 5678)},
            {"数量2", std::int32_t((n * 5) % 60)},
            {"收汇", money(1000 + (n * 113) % 9000, 5000)},
            {"汇率", rate},
            {"支出", money(2100 + (n * 53) % 700, 1250)}};
}

void createDemoDatabase(const std::string& path) {
    jet::DatabaseCreator creator(path);
    creator.addTable(ledgerTable());
    creator.addTable(userTable());
    creator.insertRow("new", {{"us", jet::fromUtf8(kDemoUser)}, {"pw", jet::fromUtf8(kDemoPassword)}});
    for (int n = 0; n < 20; ++n) creator.insertRow("lodr", demoLedgerRow(n));
    creator.commit();
}

}  // namespace jettool
