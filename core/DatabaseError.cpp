/*
 * Turns SQLite failures into text the clerk can read: the result code picks a cause that names
 * what is wrong with the file, and SQLite's own message follows it in full-width brackets. The
 * three DatabaseReason overloads all end in the one taking a code. That code comes from a
 * QSqlError raised through Qt, or from a raw sqlite3 handle for statements stepped outside Qt.
 */
#include "DatabaseError.h"

#include "Globals.h"
#include "TADODB.h"

#include <QDir>
#include <QSqlError>
#include <sqlite3.h>

QString DatabaseCause(int resultCode, const QString& databaseFile)
{
    // Masking with 0xff reduces an extended code to its primary one, so every variant of a family
    // maps to one cause; for example SQLITE_IOERR_WRITE (778) & 0xff = 10, which is SQLITE_IOERR.
    switch (resultCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足");
    case SQLITE_BUSY:
        return QStringLiteral("数据库正被其他程序使用");
    case SQLITE_READONLY:
        return databaseFile.isEmpty() ? QStringLiteral("数据库文件只读")
                                      : QStringLiteral("数据库文件只读：") + QDir::toNativeSeparators(databaseFile);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("读写数据库文件出错");
    default:
        return {};
    }
}

QString DatabaseReason(int resultCode, const QString& text, const QString& databaseFile)
{
    const QString cause = DatabaseCause(resultCode, databaseFile);
    // Blank or whitespace-only text is replaced by a fixed English placeholder, so the brackets
    // never enclose nothing.
    const QString own = text.trimmed().isEmpty() ? QStringLiteral("unknown database error") : text.trimmed();
    return cause.isEmpty() ? own : cause + QStringLiteral("（") + own + QStringLiteral("）");
}

QString DatabaseReason(const QSqlError& error, const TADODB* db)
{
    const TADODB* source = db ? db : DataBase.get();
    bool coded = false;
    int code = error.nativeErrorCode().toInt(&coded);
    // The driver's native code is used when it parses as a number. Only a transaction or
    // connection error without one falls back to the connection's last extended code.
    if (!coded && source && source->Handle() &&
        (error.type() == QSqlError::TransactionError || error.type() == QSqlError::ConnectionError))
        code = sqlite3_extended_errcode(static_cast<sqlite3*>(source->Handle()));
    // SQLite's words without the driver's "Unable to fetch row".
    const QString text = error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText();
    return DatabaseReason(code, text, source ? source->DatabaseFile() : QString());
}

QString DatabaseReason(void* sqliteHandle)
{
    auto* db = static_cast<sqlite3*>(sqliteHandle);
    if (!db)
        return QStringLiteral("数据库未连接");
    const char* file = sqlite3_db_filename(db, "main");
    return DatabaseReason(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)),
                          file ? QString::fromUtf8(file) : QString());
}
