// The engine's failures as the program shows them: in Chinese, naming the
// file, and ending so that the error box adds one "." and nothing else.

#include "data/error_display.h"
#include "data/jet_error_text.h"
#include "data/messages.h"

#include "jet/database.h"
#include "jet/write_error.h"

#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using K = jet::ErrorKind;

// Facts shared by every case: the file path, table, column and system error number.
const jet::ErrorFacts kFacts{"/data/tarv.mdb", "lodr", "合同号", ENOENT};

struct Case {
    K kind;
    const char* mustName;  // the subject the message must name
};

// Counts as Chinese any character in the CJK Unified Ideographs range U+4E00 to U+9FFF; one such
// character is enough.
bool hasChinese(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

TEST(JetErrorText, EveryKindReadsInChineseAndNamesItsSubject) {
    // The subject is the file for file-level kinds, the table for table and row kinds, the column
    // for key and value kinds, and table.column for required and zero-length values. RowChanged's
    // empty string is contained in any text. An unknown kind number must still produce a message
    // naming the file.
    const Case cases[] = {
        {K::CannotOpen, "/data/tarv.mdb"},     {K::NotADatabase, "/data/tarv.mdb"},
        {K::OtherFormat, "/data/tarv.mdb"},    {K::Encrypted, "/data/tarv.mdb"},
        {K::PasswordProtected, "/data/tarv.mdb"}, {K::Damaged, "/data/tarv.mdb"},
        {K::ReadOnly, "/data/tarv.mdb"},       {K::NoSuchTable, "lodr"},
        {K::NoSuchColumn, "合同号"},           {K::NoSuchRow, "lodr"},
        {K::RowChanged, ""},                   {K::DuplicateKey, "合同号"},
        {K::KeyValueMissing, "合同号"},        {K::ValueDoesNotFit, "合同号"},
        {K::RowTooLong, "lodr"},               {K::RequiredValueMissing, "lodr.合同号"},
        {K::ZeroLengthText, "lodr.合同号"},    {K::IndexNotWritable, "lodr"},
        {K::EnforcedRelationship, "合同号"},   {K::WriteFailed, "/data/tarv.mdb"},
        {K::FileFull, "/data/tarv.mdb"},       {K::Other, "/data/tarv.mdb"},
        {K::JournalMismatch, "/data/tarv.mdb"}, {K::JournalDamaged, "/data/tarv.mdb"},
        {K::JournalOutOfStep, "/data/tarv.mdb"},
        {K::FileReplaced, "/data/tarv.mdb"},
        {static_cast<K>(999), "/data/tarv.mdb"},  // a kind added after this layer was written
    };
    for (const Case& c : cases) {
        const QString text = data::jetErrorText(jet::Error(c.kind, "the engine's English text", kFacts));
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(hasChinese(text));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.mustName)));
        // errorBoxText appends '.', so ending in a Chinese full stop would show two stops, '。.'.
        EXPECT_FALSE(text.endsWith(u'。'));
        const QString shown = data::errorBoxText(text);
        EXPECT_FALSE(shown.contains(u"。."_qs));
    }
}

TEST(JetErrorText, TheRowChangedMessageGetsOneFullStop) {
    // The message ends without a stop of its own, and errorBoxText adds exactly one '.'.
    EXPECT_EQ(data::errorBoxText(data::jetErrorText(jet::WriteRefused(K::RowChanged, "changed", kFacts))),
              u"该行已被其他用户更改或删除，无法保存."_qs);
}

TEST(JetErrorText, TheSystemsReasonIsGivenInWords) {
    // Only the path and errno are given. ENOENT becomes the words for a missing file, and ENOSPC
    // becomes the words for a full disk.
    const QString missing = data::jetErrorText(jet::Error(K::CannotOpen, "gone", {"/x/tarv.mdb", {}, {}, ENOENT}));
    EXPECT_EQ(missing, u"无法打开数据库文件“/x/tarv.mdb”：文件不存在"_qs);
    const QString full = data::jetErrorText(jet::IoError(K::WriteFailed, "full", {"/x/tarv.mdb", {}, {}, ENOSPC}));
    EXPECT_TRUE(full.contains(u"磁盘已满"_qs)) << full.toStdString();
}

TEST(JetErrorText, TheDataLayersOwnMessagesGetOneFullStop) {
    // The message's inner 。 is kept, and only the final '.' is added.
    EXPECT_EQ(data::errorBoxText(data::msg::providerNotFound()), u"未找到提供程序。该程序可能未正确安装."_qs);
}

// The engine's own refusals carry their kind and file.
TEST(JetErrorText, RealRefusalsOfTheEngineAreWordedByKind) {
    // The folder does not exist, so opening fails on a missing file.
    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-folder-xyz/tarv.mdb").string();
    // This fixture must be refused with the message saying it is not a Jet 4.0 database.
    const std::string jet3 = testing_support::fixture("nwind97.mdb");
    const struct {
        std::string path;
        QString expected;
    } cases[] = {
        {missing, QStringLiteral("无法打开数据库文件“%1”：文件不存在").arg(QString::fromStdString(missing))},
        {jet3, QStringLiteral("无法打开“%1”：它不是 Jet 4.0 格式的数据库，本程序只能打开 Jet 4.0 数据库")
                   .arg(QString::fromStdString(jet3))},
    };
    for (const auto& c : cases) {
        try {
            jet::Database::open(c.path);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the next path.
            ADD_FAILURE() << c.path << " opened";
        } catch (const jet::Error& e) {
            EXPECT_EQ(data::jetErrorText(e), c.expected);
        }
    }
}

}  // namespace
