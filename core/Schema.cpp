/*
 * Derives the schema the program expects by executing the compiled-in SQL text in a private
 * in-memory SQLite database and reading its catalogue back. It then compares a connected
 * database's tables and columns against that schema. TablesOf serves both sides, so expected and
 * present names come out of the same query. The expected schema is built only once, on first use,
 * and is shared from then on.
 */
#include "Schema.h"

#include "DatabaseError.h"
#include "Errors.h"
#include "core/SchemaText.h"

#include <QSet>
#include <memory>
#include <sqlite3.h>

namespace {
using TStatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Every table of the database with its columns, in the order SQLite lists them.
std::vector<TSchemaTable> TablesOf(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    // The escape makes '_' literal, since it is a LIKE wildcard; this way only SQLite's own
    // tables, such as sqlite_sequence, are left out. Ordering by rowid and then cid keeps each
    // table's rows together, which the grouping loop below relies on.
    const char* sql =
        "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
        "where m.type = 'table' and m.name not like 'sqlite\\_%' escape '\\' order by m.rowid, p.cid";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        // The statement pointer may still be null after a failed prepare; finalizing null does
        // nothing.
        sqlite3_finalize(st);
        throw EDatabaseError(DatabaseReason(db));
    }
    const TStatementPtr owned(st, sqlite3_finalize);
    std::vector<TSchemaTable> tables;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (tables.empty() || tables.back().name != table)
            tables.push_back({table, {}});
        tables.back().columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    // Any end other than SQLITE_DONE is a failed step, and it is raised instead of returning a
    // partial list.
    if (rc != SQLITE_DONE)
        throw EDatabaseError(DatabaseReason(db));
    return tables;
}
}  // namespace

namespace {
TSchema ReadSchema()
{
    // SQLite reads the schema text itself, into a database in memory: no second reading of
    // SQL to keep in step with the file.
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);  // a failed open's too
    if (opened != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("cannot open a database in memory"));
    if (sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(DatabaseReason(db));
    TSchema schema{TablesOf(db), {}};
    sqlite3_stmt* st = nullptr;
    // Indexes that SQLite creates itself for UNIQUE or PRIMARY KEY constraints have null sql and
    // are skipped. They come with their table and cannot be created by a statement of their own.
    if (sqlite3_prepare_v2(db, "select name, sql from sqlite_master where type = 'index' and sql is not null order by rowid", -1,
                           &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw EDatabaseError(DatabaseReason(db));
    }
    const TStatementPtr statement(st, sqlite3_finalize);
    while (sqlite3_step(st) == SQLITE_ROW)
        schema.indexes.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
    return schema;
}
}  // namespace

const TSchema& CompiledSchema()
{
    // A function-local static is initialised only once, even with several threads. If ReadSchema
    // throws, nothing is stored and the next call tries again.
    static const TSchema schema = ReadSchema();
    return schema;
}

QString MissingSchema(void* sqliteHandle)
{
    auto* db = static_cast<sqlite3*>(sqliteHandle);
    if (!db)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    // SQLite's names are the same whatever their case.
    QSet<QString> present;
    QSet<QString> tables;
    // Names are lower-cased into "table.column" keys, so "Invoice.No" matches "invoice.no".
    // Example: expecting A(x, y) and B(z) against a database holding only a(X) gives
    // "缺少表：B；缺少列：A.y".
    for (const TSchemaTable& t : TablesOf(db)) {
        tables << t.name.toLower();
        for (const QString& c : t.columns)
            present << t.name.toLower() + u'.' + c.toLower();
    }
    QStringList missingTables;
    QStringList missingColumns;
    for (const TSchemaTable& t : CompiledSchema().tables) {
        // A missing table is reported once as a table; its columns are not also listed as missing
        // columns.
        if (!tables.contains(t.name.toLower())) {
            missingTables << t.name;
            continue;
        }
        for (const QString& c : t.columns)
            if (!present.contains(t.name.toLower() + u'.' + c.toLower()))
                missingColumns << t.name + u'.' + c;
    }
    QStringList parts;
    if (!missingTables.isEmpty())
        parts << QStringLiteral("缺少表：") + missingTables.join(QStringLiteral("、"));
    if (!missingColumns.isEmpty())
        parts << QStringLiteral("缺少列：") + missingColumns.join(QStringLiteral("、"));
    return parts.join(QStringLiteral("；"));
}
