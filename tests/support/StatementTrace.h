#pragma once
#include <QString>
#include <map>
#include <ostream>

class TADODB;

// What the statements of a connection did while the trace lives, by statement text, through
// SQLite's profile trace and each statement's own counters: how often they ran, how many of
// those runs were a statement's first (one prepared anew), and the virtual machine's steps.
class TStatementTrace {
public:
    struct TUse {
        int runs = 0;
        int prepared = 0;
        long long steps = 0;
        bool operator==(const TUse&) const = default;
        friend void PrintTo(const TUse& use, std::ostream* os)
        {
            *os << use.runs << " runs, " << use.prepared << " prepared, " << use.steps << " steps";
        }
    };
    explicit TStatementTrace(const TADODB& db);
    ~TStatementTrace();
    TStatementTrace(const TStatementTrace&) = delete;
    TStatementTrace& operator=(const TStatementTrace&) = delete;

    const std::map<QString, TUse>& Uses() const { return m_uses; }
    // The uses of the statements whose text holds part.
    std::map<QString, TUse> Uses(const QString& part) const;

private:
    static int Traced(unsigned type, void* self, void* statement, void*);
    void* m_db;
    std::map<QString, TUse> m_uses;
};
