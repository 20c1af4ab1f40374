#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The tables of resources/schema.sql with their columns in order, as the build compiled it in.
struct TSchemaTable {
    QString name;
    QStringList columns;
};
std::vector<TSchemaTable> SchemaTables();

// What a database (an open sqlite3 handle) lacks of those tables and columns, as one line:
// "缺少表：a、b；缺少列：t.c"; empty when it lacks nothing. Reads the file's schema only, writes
// nothing. Raises EDatabaseError when the file's schema cannot be read.
QString MissingSchema(void* sqliteHandle);
