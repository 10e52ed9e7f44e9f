/*
 * Builds the single data module: reads the stored layout, creates the connection, the ledger query
 * and the user table with their settings, then opens those that the layout marks. The global dm2
 * points at the module from the start of construction, so code run while loading can reach it. It
 * is cleared if creating the components throws or when the module is destroyed. Failures while
 * opening are shown and skipped, leaving that component closed.
 */
#include "store/dm.h"

#include "data/error_display.h"
#include "store/dm_layout.h"

#include <stdexcept>

Tdm2* dm2 = nullptr;

namespace {

data::ConnectMode connectModeNamed(const QString& name)
{
    if (name == QStringLiteral("cmShareDenyNone")) return data::ConnectMode::ShareDenyNone;
    if (name == QStringLiteral("cmShareExclusive")) return data::ConnectMode::ShareExclusive;
    if (name == QStringLiteral("cmShareDenyWrite")) return data::ConnectMode::ShareDenyWrite;
    if (name == QStringLiteral("cmShareDenyRead")) return data::ConnectMode::ShareDenyRead;
    if (name == QStringLiteral("cmReadWrite")) return data::ConnectMode::ReadWrite;
    if (name == QStringLiteral("cmRead")) return data::ConnectMode::Read;
    if (name == QStringLiteral("cmWrite")) return data::ConnectMode::Write;
    // Any name not listed, an empty one included, maps to Unknown.
    return data::ConnectMode::Unknown;
}

// A step of loading whose failure is shown and then left behind.
template <typename Step>
void guarded(Step step)
{
    // data::Error is caught first for its own message; other std::exception texts are read as
    // local 8-bit; anything else propagates.
    try {
        step();
    } catch (const data::Error& e) {
        data::showError(e.message());
    } catch (const std::exception& e) {
        data::showError(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace

Tdm2::Tdm2()
{
    dm2 = this;
    // Only a throw from creating the components clears dm2 again; finishLoading runs outside this
    // try, and its steps show their own failures.
    try {
        createComponents();
    } catch (...) {
        dm2 = nullptr;
        throw;
    }
    finishLoading();
}

Tdm2::~Tdm2()
{
    // The datasets close before the connection they use; dm2 is cleared only if it still names
    // this module.
    if (table_) table_->close();
    if (query_) query_->close();
    if (connection_) connection_->close();
    if (dm2 == this) dm2 = nullptr;
}

// Reads the layout: every component with its stored settings. Connecting and
// opening are only noted here.
void Tdm2::createComponents()
{
    const store::DataModuleLayout layout = store::readDataModuleLayout();

    connection_ = std::make_unique<data::Connection>(layout.connection.name);  // needs the data-access layer
    ADOConnection1 = connection_.get();
    ADOConnection1->setConnectionString(layout.connection.connectionString);
    ADOConnection1->setLoginPrompt(layout.connection.loginPrompt);
    ADOConnection1->setMode(connectModeNamed(layout.connection.mode));
    ADOConnection1->setProvider(layout.connection.provider);
    connectOnLoad_ = layout.connection.connected;

    query_ = std::make_unique<data::Query>(layout.query.name);
    ADOQuery1 = query_.get();
    ADOQuery1->setConnection(ADOConnection1);
    ADOQuery1->setSql(layout.query.sql);
    // The fields are added before the check below, which compares the query's fields by position
    // with the layout's names; a query field the layout lacks, or one with a different name at
    // that position, throws, while extra layout names are ignored.
    ledgerFields_ = store::addLedgerFields(ADOQuery1->fields());
    for (int i = 0; i < ADOQuery1->fieldCount(); ++i) {
        if (i >= layout.query.fields.size() || ADOQuery1->field(i).componentName() != layout.query.fields[i]) {
            throw std::runtime_error("the ledger query's fields differ from the data module's layout");
        }
    }
    // The handler is connected only when the layout names this exact handler.
    if (layout.query.onCalcFields == QStringLiteral("ADOQuery1CalcFields")) {
        ADOQuery1->setCalcFieldsHandler([this](data::Dataset& ds) { ADOQuery1CalcFields(ds); });
    }
    openQueryOnLoad_ = layout.query.active;

    // Publishes each ledger field pointer under a public member of the same name.
    const store::LedgerFields& f = ledgerFields_;
    ADOQuery1DSDesigner = f.ADOQuery1DSDesigner;
    ADOQuery1DSDesigner2 = f.ADOQuery1DSDesigner2;
    ADOQuery1DSDesigner3 = f.ADOQuery1DSDesigner3;
    ADOQuery1DSDesigner4 = f.ADOQuery1DSDesigner4;
    ADOQuery1DSDesigner5 = f.ADOQuery1DSDesigner5;
    ADOQuery1total = f.ADOQuery1total;
    ADOQuery1DSDesigner1 = f.ADOQuery1DSDesigner1;
    ADOQuery1DSDesigner22 = f.ADOQuery1DSDesigner22;
    ADOQuery1Field = f.ADOQuery1Field;
    ADOQuery1Field2 = f.ADOQuery1Field2;
    ADOQuery1Field3 = f.ADOQuery1Field3;
    ADOQuery1Field4 = f.ADOQuery1Field4;
    ADOQuery1DSDesigner6 = f.ADOQuery1DSDesigner6;
    ADOQuery1DSDesigner7 = f.ADOQuery1DSDesigner7;
    ADOQuery1DSDesigner8 = f.ADOQuery1DSDesigner8;
    ADOQuery1DSDesigner9 = f.ADOQuery1DSDesigner9;
    ADOQuery1DSDesigner10 = f.ADOQuery1DSDesigner10;
    ADOQuery1DSDesigner11 = f.ADOQuery1DSDesigner11;

    table_ = std::make_unique<data::Table>(layout.table.name);
    ADOTable1 = table_.get();
    ADOTable1->setConnection(ADOConnection1);
    ADOTable1->setTableName(layout.table.tableName);
    openTableOnLoad_ = layout.table.active;
}

// The components finish loading in layout order; a failure of any of the
// three steps is shown and leaves that component closed.
void Tdm2::finishLoading()
{
    // The connection opens first so that the datasets can open on it; a failure in one step does
    // not stop the next.
    if (connectOnLoad_) guarded([this] { ADOConnection1->open(); });
    if (openQueryOnLoad_) guarded([this] { ADOQuery1->open(); });
    if (openTableOnLoad_) guarded([this] { ADOTable1->open(); });
}

void Tdm2::ADOQuery1CalcFields(data::Dataset& /*DataSet*/)
{
    // The dataset argument is unused; the values come from the ledger field pointers kept at
    // creation.
    store::computeLedgerRow(ledgerFields_);
}

data::Dataset* Tdm2::findDataset(const QString& componentName) const
{
    // The null checks matter while loading, because the table exists only at the end of
    // createComponents.
    if (ADOQuery1 && componentName == ADOQuery1->name()) return ADOQuery1;
    if (ADOTable1 && componentName == ADOTable1->name()) return ADOTable1;
    return nullptr;
}
