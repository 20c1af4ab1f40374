#pragma once
#include <QString>
#include <map>
#include <ostream>

class TADODB;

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
    explicit TStatementTrace(const TADODB& db);
    ~TStatementTrace();
    // The statements whose text holds part.
    std::map<QString, TUse> Uses(const QString& part) const;

private:
    static int Traced(unsigned type, void* self, void* statement, void*);
    void* m_db;
    std::map<QString, TUse> m_uses;
};
