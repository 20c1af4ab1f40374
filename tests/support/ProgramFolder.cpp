/*
 * Test support that lays out a temporary program folder with a database built from the schema,
 * copies the workbook templates and points the program folder at it for the folder's lifetime. Two
 * kinds of helper reach the database. Sql, DamageTable, CheckpointBusy, FileRows and the index
 * helpers open connections of their own on the file. DbExec, DbValue and DbCount go through the
 * program's global connection. ConnectionIdle combines both kinds to prove the program's
 * connection holds no read. A folder has to exist before a TTestContext is built on it, and
 * file-level changes such as DamageTable must come before the context opens its connection.
 */
#include "ProgramFolder.h"

#include "core/Clock.h"
#include "core/Globals.h"
#include "core/TADODB.h"
#include "core/TLog.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

#ifndef TALLYRA_SCHEMA_FILE
#error "TALLYRA_SCHEMA_FILE must name resources/schema.sql"
#endif

bool CreateSchemaDatabase(const QString& file)
{
    // The schema path is fixed at build time through TALLYRA_SCHEMA_FILE.
    QFile schema(QStringLiteral(TALLYRA_SCHEMA_FILE));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sql = schema.readAll();
    sqlite3* db = nullptr;
    // sqlite3_open creates the file when it is missing, so this makes a new database.
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    char* error = nullptr;
    // sqlite3_exec runs every statement of the schema text in turn and stops at the first error.
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "schema: %s\n", error ? error : "?");
    // sqlite3_free accepts a null pointer, so this also runs when no error text was set.
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Built from a date and a time only, so the value is in local time.
QDateTime FixedNow() { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); }

TTestProgramFolder::TTestProgramFolder(bool withDatabase, bool withLog)
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("db"));
    root.mkpath(QStringLiteral("template"));
    root.mkpath(QStringLiteral("报表"));
    // The log folder is optional, so a test can run a program that finds no log folder.
    if (withLog)
        root.mkpath(QStringLiteral("log"));
    // The workbook templates the build made for the program folder.
    const QDir templates(QStringLiteral(TALLYRA_TEMPLATE_DIR));
    // Every .xlsx workbook in the build's template folder is copied into template/.
    for (const QString& name : templates.entryList({QStringLiteral("*.xlsx")}, QDir::Files))
        QFile::copy(templates.filePath(name), root.filePath(QStringLiteral("template/") + name));
    if (withDatabase && !CreateSchemaDatabase(DatabaseFile()))
        throw std::runtime_error("cannot create the test database");
    // Set only after the database exists, so a failed construction never leaves the program folder
    // pointing at a half-made folder.
    SetProgramFolder(m_dir.path());
}

// Runs before m_dir is destroyed, so the program folder is cleared before the temporary folder is
// removed.
TTestProgramFolder::~TTestProgramFolder() { SetProgramFolder(QString()); }

// The trailing slash lets File append a relative name directly.
QString TTestProgramFolder::Path() const { return QDir(m_dir.path()).absolutePath() + u'/'; }

void TTestProgramFolder::WriteFile(const QString& relative, const QByteArray& bytes) const
{
    QFile f(File(relative));
    // The parent folder must already exist; a short write throws just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray TTestProgramFolder::ReadFile(const QString& relative) const
{
    QFile f(File(relative));
    // A missing file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TTestProgramFolder::LogMessages() const
{
    // The date comes from the program's clock, so the same file name is found as the program's log
    // uses.
    const QString name = TLog::FileNameFor(Path() + QStringLiteral("log/"), Now().date());
    QStringList messages;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return messages;
    // Empty lines are skipped here, so a message containing a blank line loses it.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        messages << line.mid(20);  // "yyyy-MM-dd HH:mm:ss:" is 20 characters
    return messages;
}

bool TTestProgramFolder::BreakLog() const
{
    const QString name = TLog::FileNameFor(Path() + QStringLiteral("log/"), Now().date());
    // Returns false when there is no log file to remove; otherwise the new name is a link, and
    // writing to /dev/full fails for lack of space.
    return QFile::remove(name) && QFile::link(QStringLiteral("/dev/full"), name);
}

void TTestProgramFolder::DamageTable(const QString& table) const
{
    // A missing table gives -1 from FileInt, which fails the page < 2 check below; page 1 holds
    // the file header and the schema.
    const int page = FileInt(DatabaseFile(), QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table));
    const int pageSize = FileInt(DatabaseFile(), QStringLiteral("PRAGMA page_size"));
    QFile f(DatabaseFile());
    // A page type that no b-tree page has.
    if (page < 2 || pageSize <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize) ||
        f.write(QByteArray(8, '\x7f')) != 8)
        throw std::runtime_error("cannot damage the table");
}

void TTestProgramFolder::Sql(const QString& statements) const
{
    sqlite3* db = nullptr;
    if (sqlite3_open(DatabaseFile().toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the test database");
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before it is freed, and the connection is closed before throwing.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("test SQL failed: " + message);
}

int TTestProgramFolder::CheckpointBusy() const
{
    sqlite3* db = nullptr;
    // Opened read-write without create, so a missing file fails instead of making an empty
    // database; the handle is closed even when the open fails.
    if (sqlite3_open_v2(DatabaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open the test database");
    }
    // Returns the final result code (SQLITE_ROW when a row came) and the first row's columns as
    // integers.
    const auto step = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::vector<int> row;
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row.push_back(sqlite3_column_int(st, i));
        sqlite3_finalize(st);
        return std::make_pair(rc, row);
    };
    // A write of its own first, one that changes nothing: with an empty WAL a reader reads the
    // file alone and would not hold the checkpoint back. A write refused is a lock held.
    step("PRAGMA synchronous = OFF");  // nothing here needs to survive a power cut
    const auto [readRc, version] = step("PRAGMA user_version");
    int busy = -1;
    // A busy result on the read means another connection holds the lock.
    if (readRc == SQLITE_BUSY) {
        busy = 1;
    } else if (readRc == SQLITE_ROW && version.size() == 1) {
        // Writes back the same user_version, which changes nothing; SQLITE_DONE means this
        // connection took the write lock.
        const int writeRc = step(QByteArray("PRAGMA user_version = " + QByteArray::number(version[0])).constData()).first;
        if (writeRc == SQLITE_BUSY) {
            busy = 1;
        } else if (writeRc == SQLITE_DONE) {
            const auto [rc, checkpoint] = step("PRAGMA wal_checkpoint(TRUNCATE)");
            // The checkpoint returns three numbers, and the first is its busy flag: 0 when the
            // whole WAL was checkpointed and truncated.
            if (rc == SQLITE_ROW && checkpoint.size() == 3)
                busy = checkpoint[0];
        }
    }
    sqlite3_close(db);
    // Any other outcome, such as an error or an unexpected row, leaves -1 and throws.
    if (busy < 0)
        throw std::runtime_error("the checkpoint did not run");
    return busy;
}

std::map<QString, QString> TTestProgramFolder::Indexes() const
{
    std::map<QString, QString> indexes;
    // "sql is not null" leaves out the automatic indexes SQLite makes for itself.
    for (const QStringList& row :
         FileRows(DatabaseFile(), QStringLiteral("select name, sql from sqlite_master where type='index' and sql is not null")))
        indexes[row.at(0)] = row.at(1);
    return indexes;
}

int TTestProgramFolder::DropIndexes() const
{
    const std::map<QString, QString> indexes = Indexes();
    QString drops;
    for (const auto& [name, sql] : indexes)
        drops += QStringLiteral("drop index %1;").arg(name);
    // All drops run in one Sql call; with no index, no SQL runs and 0 is returned.
    if (!drops.isEmpty())
        Sql(drops);
    return static_cast<int>(indexes.size());
}

std::vector<QStringList> FileRows(const QString& file, const QString& sql)
{
    std::vector<QStringList> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // Opened read-only, so the query cannot change the file.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            rows.push_back(row);
        }
        // An error partway through clears the rows, so a partial result is never returned.
        if (rc != SQLITE_DONE)
            rows.clear();
    }
    // Both calls accept the null handles left by a failed open or prepare.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

int FileInt(const QString& file, const QString& sql)
{
    const std::vector<QStringList> rows = FileRows(file, sql);
    // Text that is not a number converts to 0, not -1.
    return rows.empty() || rows.front().isEmpty() ? -1 : rows.front().front().toInt();
}

void DbExec(const QString& sql)
{
    // Ends the shared query first, so the read it may still hold is released before the statement
    // runs.
    DataBase->Query().finish();
    DataBase->Run(sql);
}

QVariant DbValue(const QString& sql) { return DataBase->Scalar(sql); }

// A null or non-numeric value counts as 0.
int DbCount(const QString& sql) { return DbValue(sql).toInt(); }

::testing::AssertionResult ConnectionIdle(const TTestProgramFolder& folder, const TADODB& db)
{
    // With no connection open there is nothing to hold a read, so the check passes with a note.
    if (!db.Connected())
        return ::testing::AssertionSuccess() << "no connection open";
    const QStringList active = db.ActiveStatements();
    // CheckpointBusy throws when the checkpoint cannot run at all.
    const int busy = folder.CheckpointBusy();
    // Both are needed: no active statement reported by the connection, and a checkpoint from a
    // second connection that is not held back.
    if (active.isEmpty() && busy == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "checkpoint busy " << busy
                                         << ", active: " << active.join(QStringLiteral(" | ")).toStdString();
}

::testing::AssertionResult ConnectionIdle(const TTestProgramFolder& folder)
{
    // A freed global connection counts as idle.
    if (!DataBase)
        return ::testing::AssertionSuccess() << "no connection open";
    return ConnectionIdle(folder, *DataBase);
}

TTestContext::TTestContext(const TTestProgramFolder& folder)
{
    // The program folder is set again to the folder's path before InitGlobals reads it.
    SetProgramFolder(folder.Path());
    // The result of InitGlobals is kept for InitResult.
    m_result = InitGlobals();
}

TTestContext::~TTestContext() { FreeGlobals(); }

// The fixture folder is fixed at build time through TALLYRA_HOSTILE_FIXTURES.
QString HostileFixture(const QString& name) { return QStringLiteral(TALLYRA_HOSTILE_FIXTURES "/") + name; }

QByteArray HostileBytes(const QString& name)
{
    QFile f(HostileFixture(name));
    // A missing fixture throws instead of returning empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return f.readAll();
}
