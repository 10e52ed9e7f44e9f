#pragma once

#include <QString>
#include <QStringList>

namespace store {

// The data module's layout resource (dm2.json): its components' stored
// settings, as the loading sequence needs them.
struct DataModuleLayout {
    struct ConnectionSettings {
        QString name;
        bool connected = false;
        QString connectionString;
        bool loginPrompt = true;
        QString mode;
        QString provider;
    };
    struct QuerySettings {
        QString name;
        QString connection;
        bool active = false;
        QStringList sql;
        QString onCalcFields;
        QStringList fields;   // component names, in field order
    };
    struct TableSettings {
        QString name;
        QString connection;
        bool active = false;
        QString tableName;
    };

    QString objectName;
    ConnectionSettings connection;
    QuerySettings query;
    TableSettings table;
};

// Reads the layout built into the program; throws std::runtime_error when it
// is missing or malformed (a fault of the build, not of the user's data).
DataModuleLayout readDataModuleLayout();

}  // namespace store
