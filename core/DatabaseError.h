#pragma once
#include <QString>

class QSqlError;
class TADODB;

// What a failure of the database is, as the clerk reads it. SQLite's result code (primary or
// extended) chooses one line of its cause: "数据库文件已损坏", "磁盘空间不足", "数据库正被其他程序使用",
// "数据库文件只读：<file>" or "读写数据库文件出错"; empty for a code that says nothing about the
// file (a statement's own fault: a syntax error, a missing table, a constraint).
QString DatabaseCause(int resultCode, const QString& databaseFile);

// A reason that comes from SQLite, its cause first: "磁盘空间不足（database or disk is full）";
// SQLite's own text alone where the code has no cause.
QString DatabaseReason(int resultCode, const QString& text, const QString& databaseFile);
// Of an error on db's connection (the context's database when none is given). Qt keeps no code
// for a failed transaction: that one's is the connection's last.
QString DatabaseReason(const QSqlError& error, const TADODB* db = nullptr);
// Of the last failure on a connection's handle (sqlite3*), for statements stepped on it directly.
QString DatabaseReason(void* sqliteHandle);
