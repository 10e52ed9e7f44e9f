/*
 * Reads the data module's layout from a JSON resource into a DataModuleLayout of one connection,
 * one query and one table, each filled from the component object whose class names that kind. A
 * missing resource or unparseable JSON throws. Unknown classes are skipped, and a later component
 * of the same class replaces an earlier one.
 */
#include "store/dm_layout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace store {

namespace {

QStringList strings(const QJsonValue& value)
{
    QStringList list;
    // Non-string entries become empty strings; a value that is not an array gives an empty list.
    for (const QJsonValue& v : value.toArray()) list << v.toString();
    return list;
}

}  // namespace

DataModuleLayout readDataModuleLayout()
{
    QFile file(QStringLiteral(":/store/dm2.json"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the data module's layout is missing");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error gives a null document; the error's detail is not reported.
    if (document.isNull()) throw std::runtime_error("the data module's layout is malformed");

    DataModuleLayout layout;
    layout.objectName = document[QStringLiteral("object")].toString();
    for (const QJsonValue& item : document[QStringLiteral("components")].toArray()) {
        const QJsonObject c = item.toObject();
        const QString kind = c[QStringLiteral("class")].toString();
        if (kind == QStringLiteral("TADOConnection")) {
            // LoginPrompt defaults to true when absent; every other missing flag reads false and
            // every missing string reads empty.
            layout.connection = {c[QStringLiteral("name")].toString(),
                                 c[QStringLiteral("Connected")].toBool(),
                                 c[QStringLiteral("ConnectionString")].toString(),
                                 c[QStringLiteral("LoginPrompt")].toBool(true),
                                 c[QStringLiteral("Mode")].toString(),
                                 c[QStringLiteral("Provider")].toString()};
        } else if (kind == QStringLiteral("TADOQuery")) {
            layout.query = {c[QStringLiteral("name")].toString(),
                            c[QStringLiteral("Connection")].toString(),
                            c[QStringLiteral("Active")].toBool(),
                            strings(c[QStringLiteral("SQL")]),
                            c[QStringLiteral("OnCalcFields")].toString(),
                            strings(c[QStringLiteral("Fields")])};
        } else if (kind == QStringLiteral("TADOTable")) {
            layout.table = {c[QStringLiteral("name")].toString(), c[QStringLiteral("Connection")].toString(),
                            c[QStringLiteral("Active")].toBool(), c[QStringLiteral("TableName")].toString()};
        }
    }
    return layout;
}

}  // namespace store
