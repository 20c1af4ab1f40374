#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// resources/schema.sql as the build compiled it in: its tables with their columns in order, and
// its indexes with the statements that create them. Read once, by SQLite itself.
struct TSchemaTable {
    QString name;
    QStringList columns;
};
struct TSchemaIndex {
    QString name;
    QString sql;
};
struct TSchema {
    std::vector<TSchemaTable> tables;
    std::vector<TSchemaIndex> indexes;
};
const TSchema& CompiledSchema();

// What a database (an open sqlite3 handle) lacks of those tables and columns, as one line:
// "缺少表：a、b；缺少列：t.c"; empty when it lacks nothing. Reads the file's schema only, writes
// nothing. Raises EDatabaseError when the file's schema cannot be read.
QString MissingSchema(void* sqliteHandle);
