/*
 * Turns the engine's failures into messages for the error box. jetErrorText reads an error's kind
 * and its facts (file, table, name, system error code), picks one wording per kind and fills in
 * those subjects. systemReason puts an errno code into plain words for the two kinds that may
 * carry one. Kinds with no case of their own leave the switch for a fallback that keeps the
 * engine's own text.
 */
#include "data/jet_error_text.h"

#include "jet/write_error.h"

#include <cerrno>
#include <cstring>

namespace data {
namespace {

// Engine facts are UTF-8 std::strings; the length is passed explicitly rather than relying on a
// terminator.
QString utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Why the system refused, in the words a user knows.
QString systemReason(int code)
{
    // EACCES and EPERM share one wording; any code not listed is shown by its number.
    switch (code) {
    case ENOENT: return QStringLiteral("文件不存在");
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case EROFS: return QStringLiteral("文件所在的磁盘只能读取");
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case EIO: return QStringLiteral("磁盘读写出错");
    default: return QStringLiteral("系统错误 %1").arg(code);
    }
}

}  // namespace

// A function of its own because the provider also shows this text when its own comparison finds a
// row changed, not only for the engine's RowChanged kind.
QString rowChangedText() { return QStringLiteral("该行已被其他用户更改或删除，无法保存"); }

// The three subjects are converted once up front; each case uses only the ones it names, and an
// empty one just leaves its place blank.
QString jetErrorText(const jet::Error& error)
{
    using K = jet::ErrorKind;
    const jet::ErrorFacts& f = error.facts();
    const QString file = utf8(f.file);
    const QString table = utf8(f.table);
    const QString name = utf8(f.name);
    switch (error.kind()) {
    case K::CannotOpen:
        // A systemError of zero means the engine gave no system code, so the shorter wording
        // without a reason is used; WriteFailed follows the same rule.
        return f.systemError ? QStringLiteral("无法打开数据库文件“%1”：%2").arg(file, systemReason(f.systemError))
                             : QStringLiteral("无法打开数据库文件“%1”").arg(file);
    case K::NotADatabase:
        return QStringLiteral("无法打开“%1”：它不是数据库文件，或者文件不完整").arg(file);
    case K::OtherFormat:
        return QStringLiteral("无法打开“%1”：它不是 Jet 4.0 格式的数据库，本程序只能打开 Jet 4.0 数据库").arg(file);
    case K::Encrypted:
        return QStringLiteral("无法打开“%1”：数据库已加密，本程序不能打开加密的数据库").arg(file);
    case K::PasswordProtected:
        return QStringLiteral("无法打开“%1”：数据库设有密码，本程序不能打开设有密码的数据库").arg(file);
    case K::Damaged:
        return QStringLiteral("数据库“%1”已损坏，未做任何更改").arg(file);
    case K::ReadOnly:
        return QStringLiteral("数据库“%1”只能读取，不能更改").arg(file);
    case K::NoSuchTable:
        return QStringLiteral("数据库“%1”中没有表“%2”").arg(file, table);
    case K::NoSuchColumn:
        return QStringLiteral("表“%1”中没有字段“%2”").arg(table, name);
    case K::NoSuchRow:
        return QStringLiteral("表“%1”中没有这一行").arg(table);
    case K::RowChanged:
        return rowChangedText();
    case K::DuplicateKey:
        return QStringLiteral("表“%1”的索引“%2”不允许重复的值，未做任何更改").arg(table, name);
    case K::KeyValueMissing:
        return QStringLiteral("表“%1”的索引“%2”的每个字段都必须有值").arg(table, name);
    case K::ValueDoesNotFit:
        return QStringLiteral("字段“%1”放不下这个值：值太长、超出范围或类型不符").arg(name);
    case K::RowTooLong:
        return QStringLiteral("这一行的内容超过了表“%1”一行所能容纳的长度").arg(table);
    case K::RequiredValueMissing:
        return QStringLiteral("字段“%1.%2”是必填字段，必须输入一个值").arg(table, name);
    case K::ZeroLengthText:
        return QStringLiteral("字段“%1.%2”不允许空字符串").arg(table, name);
    case K::IndexNotWritable:
        return QStringLiteral("表“%1”的索引采用本程序无法维护的排序方式，只能读取，不能更改").arg(table);
    case K::EnforcedRelationship:
        return QStringLiteral("表“%1”参与了实施参照完整性的关系“%2”，本程序不维护这种关系，因此这张表只能读取，不能更改")
            .arg(table, name);
    case K::WriteFailed:
        return f.systemError ? QStringLiteral("无法写入数据库“%1”：%2，未做任何更改").arg(file, systemReason(f.systemError))
                             : QStringLiteral("无法写入数据库“%1”，未做任何更改").arg(file);
    case K::FileFull:
        return QStringLiteral("数据库“%1”已达到其格式的最大大小 (2 GB)，未做任何更改").arg(file);
    case K::JournalMismatch:
        // With the multi-argument arg, every occurrence of a marker is replaced, so both places
        // marked %2 get the file name.
        return QStringLiteral("日志文件“%1”不属于数据库“%2”，两个文件都没有改动；在它被移走或放回原处之前，不能更改“%2”")
            .arg(name, file);
    case K::JournalDamaged:
        return QStringLiteral("数据库“%1”的日志文件“%2”已损坏，其中的更改既无法完成也无法撤销；两个文件都保持原样，"
                              "请从备份恢复后再更改数据库")
            .arg(file, name);
    case K::JournalOutOfStep:
        return QStringLiteral("日志文件“%1”与数据库“%2”现在的内容对不上（数据库可能是从备份复制回来的，或者日志已损坏），"
                              "两个文件都没有改动；如果“%2”是有意从备份恢复的，请移走日志文件，"
                              "否则请保留这两个文件并从备份恢复，然后再更改数据库")
            .arg(name, file);
    case K::FileReplaced:
        return QStringLiteral("数据库“%1”在打开后被删除、改名或替换，未做任何更改；请重新打开它").arg(file);
    // Other and any unlisted kind fall to the checks after the switch. An IoError is recognised
    // there only after the switch, so an IoError that carries a listed kind gets that kind's
    // wording. Without a file name, the fallback leaves out the quoted name rather than showing
    // empty quotes.
    case K::Other:
    default:  // a kind this layer does not know yet: the fallback below
        break;
    }
    // A failure of the file system while writing, not yet given a kind of its own.
    if (dynamic_cast<const jet::IoError*>(&error)) return QStringLiteral("无法写入数据库，未做任何更改（%1）").arg(utf8(error.what()));
    // Kinds added later, and failures with no kind: say it is the database,
    // and keep the engine's own account.
    return file.isEmpty() ? QStringLiteral("数据库出错（%1）").arg(utf8(error.what()))
                          : QStringLiteral("数据库“%1”出错（%2）").arg(file, utf8(error.what()));
}

}  // namespace data
