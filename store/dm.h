#pragma once

// The data module: the one database connection and the two datasets every
// window works on, the ledger query over `lodr` and the user table `new`.

#include "data/connection.h"
#include "data/field.h"
#include "data/query.h"
#include "data/table.h"
#include "store/ledger_row.h"

#include <memory>

class Tdm2 {
public:
    // Creates the components from the layout and loads them: connects and
    // opens both datasets, showing each failure and going on. Throws only
    // when the data-access layer itself is missing; `dm2` is then cleared.
    Tdm2();
    // Closes the user table, then the ledger query (a pending edit is
    // dropped), then the connection.
    ~Tdm2();
    Tdm2(const Tdm2&) = delete;
    Tdm2& operator=(const Tdm2&) = delete;

    // The ledger query's calculated-fields handler.
    void ADOQuery1CalcFields(data::Dataset& DataSet);

    // A dataset of the module by its component name, for layouts that name
    // "dm2.ADOQuery1"; nullptr when there is none.
    data::Dataset* findDataset(const QString& componentName) const;

    data::Connection* ADOConnection1 = nullptr;
    data::Query* ADOQuery1 = nullptr;
    data::Field* ADOQuery1DSDesigner = nullptr;
    data::Field* ADOQuery1DSDesigner2 = nullptr;
    data::Field* ADOQuery1DSDesigner3 = nullptr;
    data::Field* ADOQuery1DSDesigner4 = nullptr;
    data::Field* ADOQuery1DSDesigner5 = nullptr;
    data::Field* ADOQuery1total = nullptr;
    data::Table* ADOTable1 = nullptr;
    data::Field* ADOQuery1DSDesigner1 = nullptr;
    data::Field* ADOQuery1DSDesigner22 = nullptr;
    data::Field* ADOQuery1Field = nullptr;
    data::Field* ADOQuery1Field2 = nullptr;
    data::Field* ADOQuery1Field3 = nullptr;
    data::Field* ADOQuery1Field4 = nullptr;
    data::Field* ADOQuery1DSDesigner6 = nullptr;
    data::Field* ADOQuery1DSDesigner7 = nullptr;
    data::Field* ADOQuery1DSDesigner8 = nullptr;
    data::Field* ADOQuery1DSDesigner9 = nullptr;
    data::Field* ADOQuery1DSDesigner10 = nullptr;
    data::Field* ADOQuery1DSDesigner11 = nullptr;

private:
    void createComponents();
    void finishLoading();

    // Owners; the connection outlives the datasets that use it.
    std::unique_ptr<data::Connection> connection_;
    std::unique_ptr<data::Query> query_;
    std::unique_ptr<data::Table> table_;
    store::LedgerFields ledgerFields_{};
    bool connectOnLoad_ = false;
    bool openQueryOnLoad_ = false;
    bool openTableOnLoad_ = false;
};

// The one data module, named while it loads; cleared when its creation fails
// and when it is freed.
extern Tdm2* dm2;
