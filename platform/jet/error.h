#pragma once

#include <stdexcept>
#include <string>

namespace jet {

// What went wrong, for callers that word their own message (the program shows
// its messages in its own language). The English text of what() stays the
// engine's full message; the kind and the facts carry the same in data.
enum class ErrorKind {
    Other,              // no kind of its own: what() says it all
    CannotOpen,         // the file cannot be opened or read (facts: file, systemError)
    NotADatabase,       // empty, cut short, or not a Jet file at all
    OtherFormat,        // a Jet 3, MSISAM or newer file: not Jet 4.0
    Encrypted,
    PasswordProtected,
    Damaged,            // a structure of the file breaks the format's rules
    ReadOnly,           // the file or its folder cannot be written
    NoSuchTable,        // facts: table
    NoSuchColumn,       // facts: table, name (the column)
    NoSuchRow,          // the address holds no row of the table (facts: table)
    RowChanged,         // changed or deleted by another program since it was read
    DuplicateKey,       // facts: table, name (the index)
    KeyValueMissing,    // a primary or required index needs a value (facts: table, name)
    ValueDoesNotFit,    // too long, out of range, of the wrong kind (facts: table, name)
    RowTooLong,         // facts: table
    RequiredValueMissing,  // a Required column left Null (facts: table, name)
    ZeroLengthText,     // "" in a column that does not allow it (facts: table, name)
    IndexNotWritable,   // an index whose keys this engine cannot reproduce (facts: table)
    EnforcedRelationship,  // referential integrity this engine does not keep (facts: table, name)
    WriteFailed,        // the file system failed while writing (facts: file, systemError)
    FileFull,           // the file reached the largest size of its format
    JournalMismatch,    // the journal beside the file was written for another file (facts: file, name = journal)
    JournalDamaged,     // a change that reached the file cannot be finished or undone (facts: file, name = journal)
    JournalOutOfStep,   // the file does not hold what the journal was written against: a copy restored over
                        // it, or records lost from the journal (facts: file, name = journal)
    FileReplaced,       // the file was removed, renamed or replaced while open (facts: file)
};

// The subjects of a failure, as data.
struct ErrorFacts {
    // (Each member has an initializer, so that callers name only what they know.)
    std::string file = {};   // the database file's path
    std::string table = {};  // UTF-8
    std::string name = {};   // the column, index or relationship concerned
    int systemError = 0; // errno, when the system refused
};

// Every failure of the engine. The message is meant for the user: it names
// the file (when one is involved) and says what is wrong.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    Error(ErrorKind kind, const std::string& message, ErrorFacts facts = {})
        : std::runtime_error(message), kind_(kind), facts_(std::move(facts)) {}

    ErrorKind kind() const { return kind_; }
    const ErrorFacts& facts() const { return facts_; }

private:
    ErrorKind kind_ = ErrorKind::Other;
    ErrorFacts facts_;
};

// A structure of the file breaks the format's rules. Raised by the decoders,
// which do not know the file's name; the database object turns it into an
// Error naming the file.
class FormatError : public Error {
public:
    using Error::Error;
};

}  // namespace jet
