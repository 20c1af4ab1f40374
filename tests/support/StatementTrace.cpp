/*
 * Counts what each SQL text did on one connection by installing SQLite's profile trace for the
 * lifetime of the object. Each time a statement finishes, Traced adds a run, marks whether this
 * was the statement's first run, and adds the virtual-machine steps taken since the last reading.
 */
#include "StatementTrace.h"

#include "core/TADODB.h"

#include <sqlite3.h>

TStatementTrace::TStatementTrace(const TADODB& db) : m_db(db.Handle())
{
    // this is registered as the callback context, so the object must stay alive until the
    // destructor clears the trace.
    sqlite3_trace_v2(static_cast<sqlite3*>(m_db), SQLITE_TRACE_PROFILE, &TStatementTrace::Traced, this);
}

TStatementTrace::~TStatementTrace() { sqlite3_trace_v2(static_cast<sqlite3*>(m_db), 0, nullptr, nullptr); }

int TStatementTrace::Traced(unsigned, void* self, void* statement, void*)
{
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    // operator[] creates a zeroed entry the first time a text is seen.
    TUse& use = static_cast<TStatementTrace*>(self)->m_uses[QString::fromUtf8(sqlite3_sql(stmt))];
    ++use.runs;
    // A statement's counters live as long as it does.
    use.prepared += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0) == 1;
    // The reset flag zeroes the step counter after reading it, so each run adds only its own
    // steps.
    use.steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    return 0;
}

std::map<QString, TStatementTrace::TUse> TStatementTrace::Uses(const QString& part) const
{
    std::map<QString, TUse> uses;
    for (const auto& [sql, use] : m_uses)
        if (sql.contains(part))
            uses[sql] = use;
    return uses;
}
