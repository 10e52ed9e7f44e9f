// The query and print pages: the search by contract number, show-all, the
// hidden field-name lists and the window's activation.

#include "ledger_window/main.h"

#include "ui/message_box.h"

#include "data/field.h"
#include "data/query.h"
#include "store/dm.h"
#include "store/ledger_row.h"

namespace {

const QString kAllRows = QStringLiteral("select * from lodr");

// The ledger query every page shows.
data::Query& ledgerQuery()
{
    if (!dm2 || !dm2->ADOQuery1) throw data::Error(QStringLiteral("dm2.ADOQuery1: 数据模块未创建"));
    return *dm2->ADOQuery1;
}

// Removes blanks and control characters (codes up to 32) from both ends;
// double-byte characters, the ideographic space among them, stay.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

// Replaces the query's statement the way every statement change goes:
// close, clear, add, and (for a query that returns rows) open.
void replaceStatement(data::Query& query, const QString& statement)
{
    query.close();
    query.clearSql();
    query.addSql(statement);
}

}  // namespace

void TForm1::setUpQueryPages()
{
    Ui::QueryPage::setupUi(TabSheet3);
    Ui::PrintPage::setupUi(TabSheet5);
    DBGrid1->setDataSource(&DataSource1);
    DBGrid3->setDataSource(&DataSource1);
}

void TForm1::FormActivate()
{
    filldata(ComboBox1);
    filldata(ComboBox3);
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::filldata(QComboBox* box)
{
    box->clear();
    // The ledger row's own field list: its declared order, whatever order
    // the grids show the columns in.
    store::LedgerRow row;
    const data::FieldList& fields = row.fields();
    for (int i = 0; i < fields.count() - 1; ++i) box->addItem(fields[i].fieldName());
    box->setCurrentIndex(0);
}

void TForm1::search(QComboBox* box, QLineEdit* edit)
{
    const QString column = trimBlanks(box->currentText());
    const QString text = trimBlanks(edit->text());
    data::Query& query = ledgerQuery();
    // The text goes in as the parameter's value only, never into the statement.
    replaceStatement(query, QStringLiteral("select * from lodr where %1 = :value").arg(column));
    query.setParameter(QStringLiteral("value"), data::Value(text));
    query.open();
}

void TForm1::dispall()
{
    data::Query& query = ledgerQuery();
    replaceStatement(query, kAllRows);
    query.open();
}

void TForm1::BitBtn14Click() { search(ComboBox1, Edit1); }

void TForm1::BitBtn18Click() { search(ComboBox3, Edit3); }

void TForm1::BitBtn15Click() { dispall(); }

void TForm1::BitBtn17Click() { dispall(); }

void TForm1::BitBtn13Click()
{
    ui::MessageBoxRequest question;
    question.caption = QStringLiteral("警告");
    question.text = QStringLiteral("你确信要删除记录?");
    question.icon = ui::MessageIcon::Warning;
    question.buttons = ui::ButtonOk | ui::ButtonCancel;
    question.centredOnScreen = true;
    if (ui::showMessage(question) == ui::ButtonOk) ledgerQuery().deleteRecord();
}

void TForm1::SpeedButton1Click()
{
    data::Query& query = ledgerQuery();
    replaceStatement(query, QStringLiteral("delete * from lodr"));
    query.execSql();
    replaceStatement(query, kAllRows);
    query.open();
}

void TForm1::heji()
{
    data::Query& query = ledgerQuery();
    replaceStatement(query, QStringLiteral("select sum(数量1) as 合计1 from lodr group by n"));
    query.execSql();
}
