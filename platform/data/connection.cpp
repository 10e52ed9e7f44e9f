/*
 * Implements a named connection that keeps its parsed settings and, once opened, a single database
 * session. Opening asks the installed data-access layer for the engine named by the provider and
 * hands that engine a request built from the connection string. Closing drops the session.
 */
#include "data/connection.h"

#include "data/data_access.h"
#include "data/field.h"
#include "data/messages.h"

#include <QDir>

namespace data {

Connection::Connection(QString name) : name_(std::move(name))
{
    if (!installedDataAccessLayer()) throw Error(msg::dataAccessLayerMissing());
}

Connection::~Connection() = default;

void Connection::setConnectionString(const QString& text)
{
    connectionString_ = ConnectionString::parse(text);
}

QString Connection::provider() const
{
    // A Provider key in the connection string wins over the value given to setProvider.
    return connectionString_.value(QStringLiteral("Provider")).value_or(provider_);
}

QString Connection::databasePath() const
{
    const QString source = connectionString_.value(QStringLiteral("Data Source")).value_or(QString());
    return QDir::cleanPath(QDir::current().absoluteFilePath(source));
}

ConnectRequest Connection::connectRequest() const
{
    ConnectRequest request;
    request.path = databasePath();
    // "Share Deny None" and record-level locking are the engine's shared open.
    const QString modeText = connectionString_.value(QStringLiteral("Mode")).value_or(QString());
    // Either the exclusive mode setting or a Mode value containing "Exclusive" in any case, such
    // as "Share Exclusive", makes the open unshared.
    request.shared = !(mode_ == ConnectMode::ShareExclusive
                       || modeText.contains(QStringLiteral("Exclusive"), Qt::CaseInsensitive));
    // Record locking is on when the key is absent or exactly "1"; "0" or any other text turns it
    // off.
    request.recordLocking =
        connectionString_.value(QStringLiteral("Jet OLEDB:Database Locking Mode")).value_or(QStringLiteral("1"))
        == QStringLiteral("1");
    request.user = connectionString_.value(QStringLiteral("User ID")).value_or(QStringLiteral("Admin"));
    request.password = connectionString_.value(QStringLiteral("Password")).value_or(QString());
    request.properties = connectionString_.pairs();
    return request;
}

void Connection::open()
{
    if (session_) return;
    DataAccessLayer* layer = installedDataAccessLayer();
    // The layer is checked again because it can be removed after the connection was created.
    if (!layer) throw Error(msg::dataAccessLayerMissing());
    std::shared_ptr<DatabaseEngine> engine = layer->engineFor(provider());
    if (!engine) throw Error(msg::providerNotFound());
    // If connect throws, session_ stays empty, so the connection remains closed and a later open
    // starts over.
    session_ = engine->connect(connectRequest());
}

void Connection::close() { session_.reset(); }

DatabaseSession& Connection::session()
{
    if (!session_) throw Error(msg::named(name_, QStringLiteral("连接未打开")));
    return *session_;
}

}  // namespace data
