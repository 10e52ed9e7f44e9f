#include "ledger_demo.h"

#include "jet/format.h"
#include "jet/text.h"

#include "value_parsing.h"

namespace jettool {
namespace {

namespace C = jet::format::column_type;

jet::ColumnSpec column(const char* name, std::uint8_t type, std::uint16_t chars = 0) {
    jet::ColumnSpec c;
    c.name = name;
    c.type = type;
    c.textChars = chars;
    return c;
}

jet::Currency money(std::int64_t yuan, std::int64_t tenThousandths = 0) { return {yuan * 10000 + tenThousandths}; }

}  // namespace

jet::TableSpec ledgerTable() {
    jet::TableSpec t;
    t.name = "lodr";
    auto rate = column("汇率", C::kNumeric);
    rate.precision = 18;
    rate.scale = 4;
    t.columns = {column("合同号", C::kText, 50), column("凭证号", C::kText, 50), column("日期", C::kDateTime),
                 column("卡号", C::kText, 10),   column("序号", C::kText, 5),    column("产品名称", C::kText, 50),
                 column("经手人", C::kText, 8),  column("数量1", C::kLong),      column("收入", C::kCurrency),
                 column("数量2", C::kLong),      column("收汇", C::kCurrency),   rate,
                 column("支出", C::kCurrency)};
    return t;
}

jet::TableSpec userTable() {
    jet::TableSpec t;
    t.name = "new";
    t.columns = {column("us", C::kText, 50), column("pw", C::kText, 50)};
    return t;
}

jet::ColumnValues demoLedgerRow(int n) {
    static const char16_t* contracts[] = {u"HT2003-001", u"HT2003-002", u"HT2003-017"};
    static const char16_t* products[] = {u"水泥42.5级", u"铜线2.5平方", u"螺纹钢Φ20"};
    static const char16_t* handlers[] = {u"王五", u"赵六", u"李四"};
    static const double firstDay = parseJetDate("2003-01-06");
    const int k = n % 3;
    jet::Decimal rate;
    rate.precision = 18;
    rate.scale = 4;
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
