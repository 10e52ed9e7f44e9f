/*
 * Parses the few statement shapes this runner supports and runs them over a Database. tokenize
 * splits the text into words, bracketed names, colon parameters and a handful of symbols. Parser
 * walks those tokens with matchers that throw on any mismatch, and parseStatement uses it to fill
 * a ParsedStatement. runQuery and rowsToDelete parse first, then pass the statement to selectRows,
 * which reads or scans the table, or to groupSums, which totals values per group in one scan. Row
 * matching and grouping both rely on statementValuesEqual, whose numeric side goes through
 * numberOf.
 */
#include "jet/statement.h"

#include "jet/text.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>

namespace jet {

namespace {

// Builds the message handed to Error. The final return covers a Reason value outside the three
// named cases, where the message is the subject alone.
std::string describe(StatementError::Reason reason, const std::string& subject) {
    switch (reason) {
        case StatementError::Reason::Unsupported: return "Unsupported statement: " + subject;
        case StatementError::Reason::MissingParameter: return "No value given for the parameter '" + subject + "'";
        case StatementError::Reason::TableNotFound: return "No table or query named '" + subject + "'";
    }
    return subject;
}

}  // namespace

// describe reads subject while the base is built, and the base is built before subject_ is
// initialised, so the std::move cannot empty subject before describe sees it.
StatementError::StatementError(Reason reason, std::string subject)
    : Error(describe(reason, subject)), reason_(reason), subject_(std::move(subject)) {}

namespace {

// One lexical unit; its kind decides which Parser matcher will accept it.
struct Token {
    enum class Kind { Word, Name, Parameter, Symbol } kind;
    std::string text;  // a bracketed name without its brackets; a parameter without its colon
};

// Bytes from 0x80 up count as word characters, so a UTF-8 encoded name stays one word; '$' and '#'
// are accepted too. Taking unsigned char keeps isalnum away from negative values.
bool isWordChar(unsigned char c) {
    return c >= 0x80 || std::isalnum(c) || c == '_' || c == '$' || c == '#';
}

// Every refusal carries the whole statement text as its subject, not the offending token.
[[noreturn]] void unsupported(std::string_view sql) {
    throw StatementError(StatementError::Reason::Unsupported, std::string(sql));
}

// For "select * from [Order Details] where Id = :id;" this yields Word select, Symbol *, Word
// from, Name "Order Details", Word where, Word Id, Symbol =, Parameter id, and the trailing ';' is
// dropped. Any character outside these classes, such as a quote or '<', refuses the whole
// statement.
std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < sql.size();) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '[') {
            const std::size_t end = sql.find(']', i + 1);
            // An unclosed bracket or an empty pair "[]" refuses the statement; a closed pair may
            // hold spaces and any character except ']'.
            if (end == std::string_view::npos || end == i + 1) unsupported(sql);
            tokens.push_back({Token::Kind::Name, std::string(sql.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c == ':') {
            std::size_t end = i + 1;
            while (end < sql.size() && isWordChar(static_cast<unsigned char>(sql[end]))) ++end;
            // A colon with no word character right after it, as in ":" or ": x", names no
            // parameter.
            if (end == i + 1) unsupported(sql);
            tokens.push_back({Token::Kind::Parameter, std::string(sql.substr(i + 1, end - i - 1))});
            i = end;
        } else if (isWordChar(c)) {
            std::size_t end = i;
            while (end < sql.size() && isWordChar(static_cast<unsigned char>(sql[end]))) ++end;
            tokens.push_back({Token::Kind::Word, std::string(sql.substr(i, end - i))});
            i = end;
        } else if (c == '*' || c == '=' || c == '(' || c == ')' || c == ';') {
            tokens.push_back({Token::Kind::Symbol, std::string(1, char(c))});
            ++i;
        } else {
            unsupported(sql);  // quotes, operators and the like: no statement of ours has them
        }
    }
    // Only one trailing ';' is dropped. A ';' anywhere else stays a symbol that no shape accepts,
    // so the parse refuses it.
    if (!tokens.empty() && tokens.back().kind == Token::Kind::Symbol && tokens.back().text == ";") tokens.pop_back();
    return tokens;
}

// Cursor over the tokens of one statement. keyword and symbol advance only on a match and report
// whether it happened; the expect forms and the value-taking forms throw Unsupported instead, so
// parseStatement reads as a straight sequence of steps.
class Parser {
public:
    Parser(std::string_view sql) : sql_(sql), tokens_(tokenize(sql)) {}

    // Keywords match only Word tokens and ignore letter case, so a bracketed [from] is never taken
    // for a keyword.
    bool keyword(const char* word) {
        if (at_ < tokens_.size() && tokens_[at_].kind == Token::Kind::Word && equalIgnoringCase(tokens_[at_].text, word)) {
            ++at_;
            return true;
        }
        return false;
    }
    void expectKeyword(const char* word) {
        if (!keyword(word)) unsupported(sql_);
    }
    bool symbol(const char* text) {
        if (at_ < tokens_.size() && tokens_[at_].kind == Token::Kind::Symbol && tokens_[at_].text == text) {
            ++at_;
            return true;
        }
        return false;
    }
    void expectSymbol(const char* text) {
        if (!symbol(text)) unsupported(sql_);
    }
    // Accepts a plain word or a bracketed name, keywords included, so "select * from where" takes
    // "where" as the table's name.
    std::string name() {
        if (at_ >= tokens_.size() || tokens_[at_].kind == Token::Kind::Symbol ||
            tokens_[at_].kind == Token::Kind::Parameter)
            unsupported(sql_);
        return tokens_[at_++].text;
    }
    std::string parameter() {
        if (at_ >= tokens_.size() || tokens_[at_].kind != Token::Kind::Parameter) unsupported(sql_);
        return tokens_[at_++].text;
    }
    // Called last in every shape, so leftover tokens refuse the statement instead of being
    // ignored.
    void expectEnd() {
        if (at_ != tokens_.size()) unsupported(sql_);
    }

private:
    // Kept only to name the statement in a refusal. It views the caller's text, so a Parser must
    // not outlive that text.
    std::string_view sql_;
    std::vector<Token> tokens_;
    // Index of the next unread token; it equals tokens_.size() once all are read.
    std::size_t at_ = 0;
};

// Maps a value to a double for comparing and summing, or to nullopt when it has no numeric
// reading. A Currency of 12345 ten-thousandths gives 1.2345; a Decimal with high 0, low 12345 and
// scale 2 gives 123.45.
std::optional<double> numberOf(const Value& value) {
    struct Visitor {
        std::optional<double> operator()(std::monostate) const { return std::nullopt; }
        // So in a where clause a Boolean true equals the number -1.
        std::optional<double> operator()(bool v) const { return v ? -1.0 : 0.0; }  // Jet's true is -1
        std::optional<double> operator()(std::uint8_t v) const { return v; }
        std::optional<double> operator()(std::int16_t v) const { return v; }
        std::optional<double> operator()(std::int32_t v) const { return v; }
        std::optional<double> operator()(float v) const { return v; }
        std::optional<double> operator()(double v) const { return v; }
        std::optional<double> operator()(Currency v) const { return double(v.tenThousandths) / 10000.0; }
        std::optional<double> operator()(DateTime v) const { return v.days; }
        // Text counts as a number only when strtod consumes all of it: "42" gives 42, while "42x"
        // and an empty string give nullopt.
        std::optional<double> operator()(const std::u16string& v) const {
            const std::string text = toUtf8(v);
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
            return d;
        }
        std::optional<double> operator()(const Binary&) const { return std::nullopt; }
        std::optional<double> operator()(const Guid&) const { return std::nullopt; }
        std::optional<double> operator()(const Decimal& v) const {
            // Rebuilds the 128-bit magnitude as high times 2^64 plus low, applies the sign, then
            // divides by 10 to the power of scale.
            const double magnitude = std::ldexp(double(v.high), 64) + double(v.low);
            return (v.negative ? -magnitude : magnitude) / std::pow(10.0, v.scale);
        }
    };
    return std::visit(Visitor{}, value);
}

// Parameter names match without regard to letter case; when a name appears twice, the first pair
// in the list wins.
const Value* parameterValue(const StatementParameters& parameters, const std::string& name) {
    for (const auto& [given, value] : parameters)
        if (equalIgnoringCase(given, name)) return &value;
    return nullptr;
}

// The column pointers point into table.columns, so they stay valid only while that TableDef does.
std::vector<ResultColumn> allColumns(const TableDef& table) {
    std::vector<ResultColumn> columns;
    for (const auto& column : table.columns) columns.push_back({column.name, &column});
    return columns;
}

// Checks first, so an unknown name becomes a TableNotFound refusal that names it.
const TableDef& tableOf(Database& db, const std::string& name) {
    if (!db.hasTable(name)) throw StatementError(StatementError::Reason::TableNotFound, name);
    return db.table(name);
}

// Returns the column's position in table.columns by pointer difference. selectRows and groupSums
// use that position to index each scanned row's values.
std::size_t columnPosition(const TableDef& table, const std::string& name) {
    const Column* column = table.findColumn(name);
    // The database takes a name it does not know for a parameter, and finds
    // no value for it.
    if (!column) throw StatementError(StatementError::Reason::MissingParameter, name);
    return std::size_t(column - table.columns.data());
}

// SelectAll and DeleteAll return every row as read. SelectWhereEquals resolves the column before
// the parameter, so a statement with both an unknown column and a missing parameter reports the
// column's name. Rows keep their addresses and baseTable is set.
QueryResult selectRows(Database& db, const ParsedStatement& s, const StatementParameters& parameters) {
    const TableDef& table = tableOf(db, s.table);
    QueryResult result{allColumns(table), {}, table.name};
    if (s.kind == ParsedStatement::Kind::SelectAll || s.kind == ParsedStatement::Kind::DeleteAll) {
        result.rows = db.readAll(table);
        return result;
    }
    const std::size_t column = columnPosition(table, s.column);
    const Value* wanted = parameterValue(parameters, s.parameter);
    if (!wanted) throw StatementError(StatementError::Reason::MissingParameter, s.parameter);
    // Matching rows are appended in scan order. A Null parameter value matches no row, because
    // statementValuesEqual treats Null as equal to nothing.
    db.scan(table, [&](const RowAddress& address, const std::vector<Value>& values) {
        if (statementValuesEqual(values[column], *wanted)) result.rows.push_back({address, values});
    });
    return result;
}

// Totals the summed column per distinct group value in one scan, adding 0 for values with no
// numeric reading. The result has one computed column named by the alias, rows with no address, no
// base table, and no output of the group values themselves.
QueryResult groupSums(Database& db, const ParsedStatement& s) {
    const TableDef& table = tableOf(db, s.table);
    const std::size_t summed = columnPosition(table, s.column);
    const std::size_t group = columnPosition(table, s.groupBy);
    std::vector<std::pair<Value, double>> sums;  // in order of first appearance
    db.scan(table, [&](const RowAddress&, const std::vector<Value>& values) {
        const double add = numberOf(values[summed]).value_or(0.0);
        for (auto& [key, sum] : sums) {
            // Variant == catches keys that statementValuesEqual refuses, chiefly Nulls, so all
            // Null group values fall into one group. The looser test then merges, for example,
            // text "a" with "A", or Integer 3 with Double 3.0.
            if (key == values[group] || statementValuesEqual(key, values[group])) {
                sum += add;
                return;
            }
        }
        sums.emplace_back(values[group], add);
    });
    QueryResult result{{{s.alias, nullptr}}, {}, {}};
    for (const auto& entry : sums) result.rows.push_back({RowAddress{}, {Value(entry.second)}});
    return result;
}

}  // namespace

// The first keyword picks the shape. "delete" takes an optional '*'. "select sum" needs the full
// form through "group by". Plain "select *" is SelectAll unless a where clause follows, and that
// clause must compare one column to one parameter.
ParsedStatement parseStatement(std::string_view sql) {
    Parser p(sql);
    ParsedStatement s;
    if (p.keyword("delete")) {
        // The '*' is optional, so "delete from T" and "delete * from T" parse alike.
        p.symbol("*");
        p.expectKeyword("from");
        s.kind = ParsedStatement::Kind::DeleteAll;
        s.table = p.name();
        p.expectEnd();
        return s;
    }
    p.expectKeyword("select");
    if (p.keyword("sum")) {
        p.expectSymbol("(");
        s.column = p.name();
        p.expectSymbol(")");
        p.expectKeyword("as");
        s.alias = p.name();
        p.expectKeyword("from");
        s.table = p.name();
        p.expectKeyword("group");
        p.expectKeyword("by");
        s.groupBy = p.name();
        p.expectEnd();
        s.kind = ParsedStatement::Kind::SelectGroupSum;
        return s;
    }
    p.expectSymbol("*");
    p.expectKeyword("from");
    s.table = p.name();
    if (p.keyword("where")) {
        s.column = p.name();
        p.expectSymbol("=");
        s.parameter = p.parameter();
        s.kind = ParsedStatement::Kind::SelectWhereEquals;
    }
    p.expectEnd();
    return s;
}

// Null never matches, even Null against Null. Two texts compare without letter case, and a stored
// Binary or Guid needs an identical variant. Anything else compares numerically: stored Integer 12
// equals wanted text "12" and Boolean true equals -1, while text "abc" against 12 is false because
// "abc" has no numeric reading.
bool statementValuesEqual(const Value& stored, const Value& wanted) {
    if (isNull(stored) || isNull(wanted)) return false;
    const auto* storedText = std::get_if<std::u16string>(&stored);
    const auto* wantedText = std::get_if<std::u16string>(&wanted);
    if (storedText && wantedText) return equalIgnoringCase(*storedText, *wantedText);
    if (std::holds_alternative<Binary>(stored) || std::holds_alternative<Guid>(stored)) return stored == wanted;
    const auto a = numberOf(stored);
    const auto b = numberOf(wanted);
    return a && b && *a == *b;
}

// A delete statement is refused here and is accepted only by rowsToDelete. Every select without a
// sum goes to selectRows.
QueryResult runQuery(Database& db, std::string_view sql, const StatementParameters& parameters) {
    const ParsedStatement s = parseStatement(sql);
    switch (s.kind) {
        case ParsedStatement::Kind::SelectGroupSum: return groupSums(db, s);
        case ParsedStatement::Kind::DeleteAll: unsupported(sql);
        default: return selectRows(db, s, parameters);
    }
}

// Only reads: the returned rows, with their addresses, are what the caller removes. Any select
// statement is refused.
QueryResult rowsToDelete(Database& db, std::string_view sql, const StatementParameters& parameters) {
    const ParsedStatement s = parseStatement(sql);
    if (s.kind != ParsedStatement::Kind::DeleteAll) unsupported(sql);
    return selectRows(db, s, parameters);
}

}  // namespace jet
