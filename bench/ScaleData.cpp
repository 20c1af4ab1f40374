/*
 * Builds a synthetic invoicing database of a requested size in SQLite and keeps it in a cache
 * folder. Each cached file is named by generator version, layout, size and a hash of the schema
 * file. CachedDatabase returns a cached file, or runs Generate into a ".part" file and renames it.
 * Generate creates the schema, drops its indexes, fills the base tables, invoices, rolls and
 * opening stock in one transaction, then rebuilds the indexes. InvoicesOf sets how many invoices a
 * point issues in a month, and Place turns a point and a group into a code and a number offset, so
 * invoice numbers and roll ranges agree under either layout. TDb and TInsert wrap the connection
 * and one prepared statement, and throw std::runtime_error on any failure.
 */
#include "ScaleData.h"

#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace scale {
namespace {
// Raise it whenever the generated data changes: cached files of other versions are made anew.
constexpr int kGeneratorVersion = 1;

// Month index 0 is the generator's first month and each index adds one; MonthKey and the invoice
// times both start from here.
QDate MonthStart(int monthIndex) { return QDate(2025, 3, 1).addMonths(monthIndex); }

// Formats with printf rules into a 160-byte buffer; snprintf cuts longer output to 159 characters.
std::string Fmt(const char* format, auto... args)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// sqlite3_bind_text is handed UTF-8 bytes, which toStdString produces.
std::string Utf8(const QString& s) { return s.toStdString(); }

// Owns one connection for the length of a generation. TInsert objects live inside the insert
// functions, so they are finalized before the destructor closes the connection.
class TDb {
public:
    explicit TDb(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.toStdString());
    }
    ~TDb() { sqlite3_close(m_db); }
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        // SQLite allocates the error text, so it is copied into message before sqlite3_free
        // releases it; only the first 80 characters of the SQL go into the exception.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("generator SQL failed: " + message + " in " + sql.substr(0, 80));
        }
    }
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// One prepared insert; values are bound by position from 1, unbound ones are NULL.
class TInsert {
public:
    // A length of -1 lets SQLite read the SQL up to its terminating zero.
    TInsert(TDb& db, const char* sql)
    {
        if (sqlite3_prepare_v2(db.Handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot prepare ") + sql);
    }
    ~TInsert() { sqlite3_finalize(m_stmt); }
    TInsert& Text(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so temporaries such as Fmt results
        // may be destroyed before Run.
        sqlite3_bind_text(m_stmt, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TInsert& Int(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    TInsert& Real(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    void Run()
    {
        // A finished insert returns SQLITE_DONE; any other result, such as a constraint error,
        // throws with the connection's message.
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw std::runtime_error(std::string("generator insert failed: ") + sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        sqlite3_reset(m_stmt);
        // Clearing the bindings returns every placeholder to NULL, so a row that binds only some
        // columns (states other than 0 and 2) does not inherit the previous row's values.
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The seller's details appear both in baseinfo and in every SaleDetail row, so they are kept once
// here.
const std::string kCorp = "某汽车销售公司";
const std::string kCorpAdd = "广州市天河路1号";
const std::string kCorpTel = "020-12345678";
const std::string kCorpTaxID = "440100000000001";
const std::string kCorpBank = "工商银行天河支行";
const std::string kCorpAccount = "6222000011112222";
const std::string kOperMan = "李会计";

// Pads to eight digits with leading zeros, so 100400 becomes "00100400" and text comparisons of
// numbers follow their numeric order.
std::string Number(qint64 n) { return Fmt("%08lld", static_cast<long long>(n)); }

// The invoice number of the k-th invoice of a point in a month.
qint64 InvoiceNumber(int monthIndex, int k)
{
    // In the statement month each of the 50 ranges of 100 numbers gets 20 of them.
    return monthIndex == kListMonth ? (k / 20) % 50 * 100 + 1 + k % 20 : k + 1;
}

const char* StateOf(int k)
{
    // Splits every hundred invoices by k % 100: 0..89 give state "0", 90..92 give "2", 93..95 give
    // "1", 96..97 give "3" and 98..99 give "4". That makes 90, 3, 3, 2 and 2 in each hundred.
    const int s = k % 100;
    return s < 90 ? "0" : s < 93 ? "2" : s < 96 ? "1" : s < 98 ? "3" : "4";
}

// The groups of a point's numbers: the months 0..11, its open roll and its spare rolls.
constexpr int kOpenGroup = kMonths;
// Both group values lie past the month indexes 0..11, so Place can tell them apart from a month.
constexpr int kSpareGroup = kMonths + 1;

// Where a group's numbers lie: its code, and the number before its first.
struct TPlace {
    // Under the one-code layout this is the point's shared code; otherwise each group has a code
    // of its own.
    QString code;
    // The group's first number is before + 1, so zero means numbering starts at 1.
    qint64 before = 0;
};

// Under CodePerMonth, the open roll takes code suffix "99", the spare rolls take "98" and each
// month takes Code(point, month); all of them are numbered from 1. Under OneCode, every group
// shares suffix "00". The open roll holds 1..kOpenRollNumbers, and each later group starts after
// it and after all earlier months. The statement month counts 5,000 numbers (its 50 ranges of 100)
// rather than its 1,000 invoices. Example at size 100,000, point 0: month 1 starts after 100,000 +
// 400 = 100,400, and the spare rolls start after 100,000 + 10 × 400 + 3,334 + 5,000 = 112,334.
TPlace Place(int size, TRollLayout layout, int point, int group)
{
    const QString prefix = QStringLiteral("14400190") + QString::asprintf("%02d", point);
    if (layout == TRollLayout::CodePerMonth)
        return {group == kOpenGroup    ? prefix + QStringLiteral("99")
                : group == kSpareGroup ? prefix + QStringLiteral("98")
                                       : Code(point, group)};
    TPlace place{prefix + QStringLiteral("00")};
    if (group != kOpenGroup) {
        place.before = kOpenRollNumbers;
        // Because kSpareGroup is kMonths + 1, min(group, kMonths) makes the spare group count all
        // twelve months.
        for (int m = 0; m < std::min(group, kMonths); ++m)
            place.before += m == kListMonth ? 50 * 100 : InvoicesOf(size, point, m);
    }
    return place;
}

// Every row gets time, code, number, seller, state and point. Only states "0" and "2" also get
// buyer, vehicle and amount columns; the others leave them NULL.
void InsertInvoices(TDb& db, int size, TRollLayout layout)
{
    TInsert ins(db,
                "insert into SaleDetail(kprq,fpdm,fphm,ghdw,ghdwID,cllx,cpxh,cd,hgzhm,jkzmhm,sjdhm,fdjhm,cjhm,sl,dj,htdh,"
                "jwfy1,jwfy2,jwfy3,jwje1,jwje2,jwje3,jwhjdx,jwjehj,saleName,saleAdd,saleTel,saleTaxID,saleBank,"
                "saleAcount,saleMan,skr,flag,fpzt,ysfpdm,ysfphm,sccj,kpdName) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,"
                "?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26,?27,?28,?29,?30,?31,?32,?33,?34,?35,"
                "?36,?37,?38)");
    // Month by month, each point's rows together: the head point appends the branches' lists.
    for (int m = 0; m < kMonths; ++m) {
        // A point's issue times start at 08:00 on the first day of the month.
        const QDateTime start(MonthStart(m), QTime(8, 0));
        for (int p = 0; p < kPoints; ++p) {
            const int n = InvoicesOf(size, p, m);
            const TPlace place = Place(size, layout, p, m);
            const std::string code = Utf8(place.code);
            const std::string point = Utf8(Point(p));
            for (int k = 0; k < n; ++k) {
                // Spreads the n invoices evenly over 27.5 days. The product is taken in qint64
                // because k × 2,376,000 passes the int range from k = 904. With n = 1,000, invoice
                // 500 falls 1,188,000 s (13.75 days) after the start.
                const qint64 seconds = static_cast<qint64>(k) * (27 * 86400 + 12 * 3600) / n;
                const char* state = StateOf(k);
                const qint64 no = place.before + InvoiceNumber(m, k);
                ins.Text(1, Utf8(start.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
                    .Text(2, code)
                    .Text(3, Number(no))
                    .Text(25, kCorp)
                    .Text(26, kCorpAdd)
                    .Text(27, kCorpTel)
                    .Text(28, kCorpTaxID)
                    .Text(29, kCorpBank)
                    .Text(30, kCorpAccount)
                    .Text(31, kOperMan)
                    .Text(34, state)
                    .Text(38, point);
                if (state[0] == '0' || state[0] == '2') {
                    // State "2" rows are negative copies. Their price and extra are negated, and
                    // columns 35 and 36 name the same code and the number just before this one, or
                    // this number itself when it is the group's first.
                    const bool negative = state[0] == '2';
                    // For example, k = 90 is a state "2" row and gives −80,945 (80,000 + 90 ×
                    // 10.5, negated). Column 24 holds price plus extra.
                    const double price = (80000 + (k % 997) * 10.5) * (negative ? -1 : 1);
                    const double extra = negative ? -500 : 500;
                    // Identifiers built from p, m and k keep each point, month and invoice apart,
                    // while buyer names repeat every 5,000 invoices.
                    ins.Text(4, "广州某某贸易有限公司" + std::to_string(k % 5000))
                        .Text(5, Fmt("44010119%02d%02d%06d", p, m, k))
                        .Text(6, k % 7 ? "轿车" : "客车")
                        .Text(7, Fmt("某牌SV%04d", 7000 + k % 40))
                        .Text(8, "广州")
                        .Text(9, Fmt("WAB%02d%02d%07d", p, m, k))
                        .Text(11, "")
                        .Text(12, Fmt("E%02d%02d%07d", p, m, k))
                        .Text(13, Fmt("LSVAB%02d%02d%08d", p, m, k))
                        .Text(14, "壹")
                        .Real(15, price)
                        .Text(16, Fmt("HT%02d%02d%06d", p, m, k))
                        .Text(17, "上牌")
                        .Real(20, extra)
                        .Real(21, 0)
                        .Real(22, 0)
                        .Text(23, "RMB捌万零伍佰圆整")
                        .Real(24, price + extra)
                        .Text(32, "王出纳")
                        .Text(33, "0")
                        .Text(35, negative ? code : "")
                        .Text(36, negative ? Number(no > place.before + 1 ? no - 1 : no) : "")
                        .Text(37, "某汽车制造厂");
                }
                // Run also resets the statement, so the one prepared insert serves every row.
                ins.Run();
            }
        }
    }
}

// Writes the fpkcxx rows of each point, perPoint in all, counting each row into rolls. These are
// the open roll, the used-up rolls of the months before the statement month, the statement month's
// 50 ranges and ten spare rolls. At size 100,000 that is 200 rows per point and 2,000 overall.
void InsertRolls(TDb& db, int size, TRollLayout layout, int& rolls)
{
    TInsert ins(
        db, "insert into fpkcxx(lyrq,fpdm,fphmq,fphmz,kczt,dqhm,lyr,lyfs,syfs,kpdName) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
    // Column 6 takes the current number. Column 8 takes the roll's size, last − first + 1, and
    // column 9 the count still left.
    const auto roll = [&](const std::string& lyrq, const QString& code, qint64 first, qint64 last, const char* state,
                          qint64 current, int left, int p) {
        ins.Text(1, lyrq)
            .Text(2, Utf8(code))
            .Text(3, Number(first))
            .Text(4, Number(last))
            .Text(5, state)
            .Text(6, Number(current))
            .Text(7, "张三")
            .Int(8, last - first + 1)
            .Int(9, left)
            .Text(10, Utf8(Point(p)))
            .Run();
        ++rolls;
    };
    const int perPoint = size / 500;  // 20,000 rolls at 1,000,000
    // These are the rolls every point has whatever the size: the open roll, ten spare rolls and
    // fifty statement ranges.
    const int fixed = 1 + 10 + 50;
    for (int p = 0; p < kPoints; ++p) {
        // The roll in use, received before everything else.
        roll("2025-02-01 09:00:00", Place(size, layout, p, kOpenGroup).code, 1, kOpenRollNumbers, "101", 1, kOpenRollNumbers, p);
        // Used-up rolls holding each month's numbers, as many as make up the point's share.
        const int spread = perPoint - fixed;
        for (int m = 0; m < kListMonth; ++m) {
            const int n = InvoicesOf(size, p, m);
            // Deals the used-up rolls over the eleven months, giving the first spread % kListMonth
            // months one extra. At 100,000, spread 139 gives 13 rolls to months 0..6 and 12 to
            // months 7..10.
            const int r = spread / kListMonth + (m < spread % kListMonth ? 1 : 0);
            const TPlace place = Place(size, layout, p, m);
            qint64 first = place.before + 1;
            for (int j = 0; j < r; ++j) {
                // Splits the month's n numbers over its r rolls, the first n % r rolls one number
                // longer. For n = 400 and r = 13, that is ten rolls of 31 and three of 30.
                const qint64 last = first - 1 + n / r + (j < n % r ? 1 : 0);
                // Spreads the receipt days over the month's first 27 days by j × 27 / r.
                const QDate day = MonthStart(m).addDays(j * 27 / r);
                // A used-up roll stands at its last number with none left.
                roll(Utf8(day.toString(QStringLiteral("yyyy-MM-dd"))) + " 08:30:00", place.code, first, last, "101", last, 0, p);
                first = last + 1;
            }
        }
        // The statement month's 50 ranges: 25 received in January and opened, 25 received in February.
        const TPlace listMonth = Place(size, layout, p, kListMonth);
        for (int j = 0; j < 50; ++j) {
            // The later 25 ranges take a day of the month from 1 + j % 28, so j = 25 gets day 26
            // and j = 30 gets day 3.
            const std::string lyrq = j < 25 ? std::string("2026-01-20 09:00:00") : Fmt("2026-02-%02d 13:28:19", 1 + j % 28);
            // Each range begins where InvoiceNumber puts its twenty invoices, so a current number
            // of first + 20 with 80 left matches the invoices issued.
            const qint64 first = listMonth.before + j * 100 + 1;
            roll(lyrq, listMonth.code, first, first + 99, "101", first + 20, 80, p);
        }
        // Spare rolls not opened yet.
        const TPlace spare = Place(size, layout, p, kSpareGroup);
        for (int j = 0; j < 10; ++j) {
            const qint64 first = spare.before + j * 100 + 1;
            // Unopened spare rolls carry state "000", stand at their first number and have all 100
            // left.
            roll("2026-01-28 09:00:00", spare.code, first, first + 99, "000", first, 100, p);
        }
    }
}

// Writes 25 opening ranges of 100 for each point and each month index 1..11, 2,750 rows in all. A
// month's ranges carry the previous month's code, except the statement month's, which are bare
// texts such as "00000001-00000100".
void InsertStock(TDb& db)
{
    TInsert ins(db, "insert into qmkc(ssrq,fs,qzhm,kpdName) values(?1,?2,?3,?4)");
    for (int p = 0; p < kPoints; ++p) {
        // Earlier months' opening stock with codes; the statement month's without.
        for (int m = 1; m <= kListMonth; ++m)
            for (int j = 0; j < 25; ++j) {
                const std::string range = Number(j * 100 + 1) + "-" + Number(j * 100 + 100);
                ins.Text(1, Utf8(MonthKey(m)))
                    .Int(2, 100)
                    .Text(3, m == kListMonth ? range : Utf8(Code(p, m - 1)) + ":" + range)
                    .Text(4, Utf8(Point(p)))
                    .Run();
            }
    }
}

// Builds a whole database into file; CachedDatabase moves it into place only after this returns.
void Generate(const QString& file, int size, TRollLayout layout)
{
    if (!CreateSchemaDatabase(file))
        throw std::runtime_error("cannot create " + file.toStdString());
    TDb db(file);
    // No journal, no syncing and a cache of 262,144 KiB speed up the bulk load. A failed run
    // leaves only the ".part" file behind.
    db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144");
    // The indexes are built after the rows, as the schema defines them.
    std::vector<std::string> names, indexes;
    {
        sqlite3_stmt* q = nullptr;
        // "sql is not null" skips the indexes SQLite makes for constraints, which have no SQL and
        // cannot be dropped.
        sqlite3_prepare_v2(db.Handle(), "select name, sql from sqlite_master where type='index' and sql is not null", -1, &q,
                           nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        }
        sqlite3_finalize(q);
    }
    // Dropping the indexes first means each one is built once from the finished tables, instead of
    // being updated on every insert.
    for (const std::string& name : names)
        db.Exec("drop index " + name);
    // All inserts share this one transaction, which is committed before the indexes come back.
    db.Exec("begin");
    // The seller's literals contain no single quotes, so they are spliced straight into the SQL
    // text.
    db.Exec(
        "insert into baseinfo(corpName,corpAdd,CorpTel,corpTaxID,corpBank,corpAcount,ManageTaxID,OperMan,kpdName,flag) "
        "values('" +
        kCorp + "','" + kCorpAdd + "','" + kCorpTel + "','" + kCorpTaxID + "','" + kCorpBank + "','" + kCorpAccount +
        "','44010000','" + kOperMan + "','" + Utf8(kHead) + "','是')");
    db.Exec(
        "insert into CLLX(cllx) values('轿车'),('客车'),('货车');"
        "insert into SCCJ(cpxh,sccj,cd) values('某牌SV7000','某汽车制造厂','广州'),('B型','乙厂','上海')");
    InsertInvoices(db, size, layout);
    int rolls = 0;
    InsertRolls(db, size, layout, rolls);
    InsertStock(db);
    db.Exec("commit");
    // Recreates each index from the SQL it was defined with.
    for (const std::string& sql : indexes)
        db.Exec(sql);
}

QString CacheFolder()
{
    const QString env = qEnvironmentVariable("TALLYRA_SCALE_CACHE");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/scale-data") : env;
}
}  // namespace

// Uses two digits with a leading zero, so point 3 ends in "03" and the names sort in point order.
QString Point(int p) { return QStringLiteral("开票点%1").arg(p, 2, 10, QLatin1Char('0')); }

// Appends the point's two digits, then month index + 1, so Code(2, 9) ends in "0210". Month
// suffixes 01..12 never meet the "98", "99" and "00" suffixes that Place uses.
QString Code(int point, int monthIndex) { return QString::asprintf("14400190%02d%02d", point, monthIndex + 1); }

// Returns the "yyyy-MM" text that the benchmarks compare with substr(kprq,1,7).
QString MonthKey(int monthIndex) { return MonthStart(monthIndex).toString(QStringLiteral("yyyy-MM")); }

// The statement month has 1,000 invoices per point. In the busy month, point 1 has 20,000 and the
// other nine share 30,000; 30,000 / 9 is 3,333 remainder 3, so points 0, 2 and 3 get 3,334. The
// rest of size is spread over the cells of months 0..9. At 1,000,000, point 2's cell in
// kBigExportMonth takes 100,000 and leaves 840,000 to 99 cells: 8,485 each for the first 84 and
// 8,484 for the others.
int InvoicesOf(int size, int point, int monthIndex)
{
    if (monthIndex == kListMonth)
        return 1000;
    if (monthIndex == kBusyMonth)
        return point == 1 ? 20000 : 30000 / 9 + ((point == 0 ? 0 : point - 1) < 30000 % 9 ? 1 : 0);
    const bool big = size >= 1000000;
    if (big && point == 2 && monthIndex == kBigExportMonth)
        return 100000;
    // The rest, evenly over the other cells, the remainder to the first of them.
    const int cells = kPoints * (kMonths - 2) - (big ? 1 : 0);
    const int rest = size - 10000 - 50000 - (big ? 100000 : 0);
    int cell = monthIndex * kPoints + point;
    // Cells after the removed one shift down by one, so indexes stay 0..cells − 1 and the
    // remainder goes to the first cells.
    if (big && cell > kBigExportMonth * kPoints + 2)
        --cell;
    return rest / cells + (cell < rest % cells ? 1 : 0);
}

// Size 0 is enough here, as the open group never calls InvoicesOf.
QString OpenRollCode(int point, TRollLayout layout) { return Place(0, layout, point, kOpenGroup).code; }

QString CachedDatabase(int size, TRollLayout layout)
{
    QFile schema(QStringLiteral(TALLYRA_SCHEMA_FILE));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the schema");
    // Takes the first ten hex digits of the schema file's SHA-1, so a changed schema gives a new
    // file name.
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(schema.readAll(), QCryptographicHash::Sha1).toHex().left(10));
    const QDir folder(CacheFolder());
    folder.mkpath(QStringLiteral("."));
    // The two layouts get different prefixes. The clean-up pattern below starts with the prefix,
    // so one layout never removes the other's files.
    const QString kind = layout == TRollLayout::OneCode ? QStringLiteral("scale-onecode-v") : QStringLiteral("scale-v");
    const QString name = kind + QStringLiteral("%1-%2-%3.db").arg(kGeneratorVersion).arg(size).arg(key);
    const QString file = folder.filePath(name);
    if (QFile::exists(file))
        return file;
    // Files of another version or schema are of no more use.
    for (const QString& old : folder.entryList({kind + QStringLiteral("*-%1-*").arg(size)}, QDir::Files))
        QFile::remove(folder.filePath(old));
    // Generating under another name and renaming at the end means an interrupted run never leaves
    // a partial file under the cached name.
    const QString part = file + QStringLiteral(".part");
    std::fprintf(stderr, "generating the %d-invoice database into %s ...\n", size, qPrintable(file));
    Generate(part, size, layout);
    if (!QFile::rename(part, file))
        throw std::runtime_error("cannot rename " + part.toStdString());
    return file;
}
}  // namespace scale
