#pragma once
#include "core/TADODB.h"

#include <QString>
#include <map>
#include <ostream>
#include <sqlite3.h>

// What a connection's statements did while the trace lives, by statement text, from SQLite's
// profile trace and each statement's own counters.
class TStatementTrace {
public:
    struct TUse {
        int runs = 0;
        int prepared = 0;     // runs that were their statement's first: statements prepared anew
        long long steps = 0;  // of SQLite's virtual machine
        bool operator==(const TUse&) const = default;
        friend void PrintTo(const TUse& u, std::ostream* os)
        {
            *os << u.runs << " runs, " << u.prepared << " prepared, " << u.steps << " steps";
        }
    };
    explicit TStatementTrace(const TADODB& db) : m_db(static_cast<sqlite3*>(db.Handle()))
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_PROFILE, &Traced, this);
    }
    ~TStatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // The statements whose text holds part.
    std::map<QString, TUse> Uses(const QString& part) const
    {
        std::map<QString, TUse> uses;
        for (const auto& [sql, use] : m_uses)
            if (sql.contains(part))
                uses[sql] = use;
        return uses;
    }

private:
    static int Traced(unsigned, void* self, void* statement, void*)
    {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        TUse& use = static_cast<TStatementTrace*>(self)->m_uses[QString::fromUtf8(sqlite3_sql(stmt))];
        ++use.runs;
        // A statement's counters live as long as it does.
        use.prepared += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0) == 1;
        use.steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
    sqlite3* m_db;
    std::map<QString, TUse> m_uses;
};
