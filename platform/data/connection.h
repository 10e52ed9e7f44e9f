#pragma once

#include "data/connection_string.h"
#include "data/database_port.h"

#include <QString>
#include <memory>

namespace data {

enum class ConnectMode { Unknown, Read, Write, ReadWrite, ShareDenyRead, ShareDenyWrite, ShareExclusive, ShareDenyNone };

// A database connection (the stand-in for a TADOConnection). Creating one
// needs the installed data-access layer; connecting picks the engine by the
// provider, resolves the data source against the current folder, and opens
// the file. A failed connect leaves it closed; the next open tries afresh.
class Connection {
public:
    // Throws Error when no data-access layer is installed.
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }

    // Settings.
    const ConnectionString& connectionString() const { return connectionString_; }
    void setConnectionString(const QString& text);   // parses; throws Error on a malformed text
    QString provider() const;                         // the Provider key, or the Provider setting
    void setProvider(const QString& provider) { provider_ = provider; }
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool prompt) { loginPrompt_ = prompt; }
    ConnectMode mode() const { return mode_; }
    void setMode(ConnectMode mode) { mode_ = mode; }
    bool keepConnection() const { return keepConnection_; }
    void setKeepConnection(bool keep) { keepConnection_ = keep; }

    // The file the data source names, made absolute against the current folder.
    QString databasePath() const;

    // Connects when closed; throws the engine's Error on failure.
    void open();
    // Disconnects; does nothing when closed.
    void close();
    bool connected() const { return session_ != nullptr; }
    // The open session; throws Error when closed.
    DatabaseSession& session();

private:
    ConnectRequest connectRequest() const;

    QString name_;
    ConnectionString connectionString_;
    QString provider_;
    bool loginPrompt_ = true;
    ConnectMode mode_ = ConnectMode::Unknown;
    bool keepConnection_ = true;
    std::unique_ptr<DatabaseSession> session_;
};

}  // namespace data
