#pragma once

#include "reporting/layout.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace reporting {

// A layout file that cannot be used; the message names what is wrong and where.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Reads a report layout from its JSON text (see forms/report/ for the format).
ReportLayout readLayout(const QByteArray& json);
// Reads it from a file or a Qt resource path.
ReportLayout readLayoutFile(const QString& path);

}  // namespace reporting
