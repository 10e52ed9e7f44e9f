#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace data {

// A connection string: "key=value" pairs separated by ";", in their order.
// An empty value is written as two double quotes; a value that holds a ";"
// or starts with a quote is written quoted, with inner quotes doubled.
class ConnectionString {
public:
    using Pair = std::pair<QString, QString>;

    ConnectionString() = default;
    explicit ConnectionString(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    // Throws Error when the text is not a list of key=value pairs.
    static ConnectionString parse(const QString& text);
    QString toString() const;

    const std::vector<Pair>& pairs() const { return pairs_; }
    // The value of a key, compared ignoring case; nullopt when absent.
    std::optional<QString> value(const QString& key) const;

private:
    std::vector<Pair> pairs_;
};

}  // namespace data
