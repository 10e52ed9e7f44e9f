#pragma once

#include "reporting/row_source.h"

#include <QString>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace testing_support {

// Rows held in memory, one map of field texts per row; counts what the
// engine asks of it.
class MemoryRows : public reporting::RowSource {
public:
    using Row = std::map<QString, QString>;

    MemoryRows() = default;
    explicit MemoryRows(std::vector<Row> rows) : rows_(std::move(rows)) {}

    // n rows whose every field reads "<field> <row number>".
    static MemoryRows numbered(int n, std::vector<QString> fields)
    {
        MemoryRows rows;
        rows.fields_ = std::move(fields);
        rows.generated_ = n;
        return rows;
    }

    bool open = true;
    int firstCalls = 0;
    // Thrown from next() when the current row has this index.
    int failAtRow = -1;
    std::function<void()> onFirst;
    // Called with the index of the row being left.
    std::function<void(int)> onNext;

    bool isOpen() const override { return open; }
    void first() override
    {
        if (!open)
            throw std::logic_error("first() on a closed source");
        ++firstCalls;
        if (onFirst)
            onFirst();
        current_ = 0;
    }
    void next() override
    {
        if (current_ == failAtRow)
            throw std::runtime_error("row cannot be read");
        if (onNext)
            onNext(current_);
        if (current_ < size())
            ++current_;
    }
    bool eof() const override { return current_ >= size(); }
    int recordCount() const override { return size(); }
    void setRows(std::vector<Row> rows) { rows_ = std::move(rows); }
    QString displayText(const QString& field) const override
    {
        if (generated_ >= 0)
            return field + u' ' + QString::number(current_ + 1);
        const auto it = rows_.at(current_).find(field);
        return it == rows_.at(current_).end() ? QString() : it->second;
    }
    int current() const { return current_; }

    // What the walk told of its beginning and end: "begins at first() call
    // N", "ended at row N".
    std::vector<QString> walkNotes;
    void walkBegins() override { walkNotes.push_back(QStringLiteral("begins after %1 first()").arg(firstCalls)); }
    void walkEnded() override { walkNotes.push_back(QStringLiteral("ended at row %1").arg(current_)); }

private:
    int size() const { return generated_ >= 0 ? generated_ : int(rows_.size()); }

    std::vector<Row> rows_;
    std::vector<QString> fields_;
    int generated_ = -1;
    int current_ = 0;
};

}  // namespace testing_support
