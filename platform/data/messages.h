#pragma once

#include <QString>

// The texts of the data layer's own failures. Those marked "named" are shown
// after the dataset's name as "%s: %s"; the others stand alone.
namespace data::msg {

inline QString closedDataset() { return QStringLiteral("无法在关闭的数据集上执行该操作"); }      // named
inline QString readOnlyDataset() { return QStringLiteral("无法修改只读的数据集"); }              // named
inline QString notEditing() { return QStringLiteral("数据集不在修改或插入模式"); }               // named
inline QString emptyDataset() { return QStringLiteral("无法在空数据集上执行该操作"); }           // named
inline QString fieldNotFound(const QString& name)                                                 // named
{
    return QStringLiteral("未发现字段 '%1'").arg(name);
}
inline QString fieldTypeMismatch(const QString& label, const QString& expected, const QString& actual)  // named
{
    return QStringLiteral("字段 '%1' 类型不匹配, 希望类型: %2, 实际类型: %3").arg(label, expected, actual);
}
inline QString missingProperty(const QString& property)                                           // named
{
    return QStringLiteral("缺少 %1 属性").arg(property);
}
inline QString listIndexOutOfBounds(int index) { return QStringLiteral("列表索引越界 (%1)").arg(index); }

// Creating a connection when no data-access layer is installed.
inline QString dataAccessLayerMissing()
{
    return QStringLiteral("创建对象错误.  请检查 Microsoft Data Access Components 2.1 (或更高版本) 是否被完全安装");
}
// Connecting with a provider name that no installed engine answers to.
inline QString providerNotFound() { return QStringLiteral("未找到提供程序。该程序可能未正确安装"); }

// The database's refusals of a statement.
inline QString missingParameter() { return QStringLiteral("至少一个参数没有被指定值"); }
inline QString unsupportedStatement(const QString& statement)
{
    return QStringLiteral("不支持的 SQL 语句: ") + statement;
}
inline QString tableNotFound(const QString& table)
{
    return QStringLiteral("找不到输入表或查询 '%1'。确定它是否存在，以及它的名称的拼写是否正确").arg(table);
}

// "%s: %s": a message after the name of the component it concerns.
inline QString named(const QString& component, const QString& message)
{
    return component + QStringLiteral(": ") + message;
}

}  // namespace data::msg
