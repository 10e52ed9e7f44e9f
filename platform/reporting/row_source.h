#pragma once

#include <QString>

namespace reporting {

// What the engine needs of the rows it prints. Errors are thrown as exceptions
// and end the generation.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual bool isOpen() const = 0;
    // Goes to the first row, settling any pending change of the current one.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;
    // The text a field shows for the current row; empty when it cannot be read.
    virtual QString displayText(const QString& field) const = 0;
    // A walk over the rows begins, and ends (completed, cancelled or failed).
    // In between the rows move once per printed row; whatever shows them may
    // follow at its own pace.
    virtual void walkBegins() {}
    virtual void walkEnded() {}
};

}  // namespace reporting
