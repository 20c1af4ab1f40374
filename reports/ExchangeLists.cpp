/*
 * Moves the sale and stock lists between their SQLite tables (SaleDetail, fpkcxx) and recordset
 * files, checking every value on the way in. QueryList reads one point's month straight from a
 * prepared statement into a TRecordset. LoadListFile reads a file through LoadRecordsetXmlFile,
 * rejects a header that belongs to the other list, and checks each row with a TListValues built on
 * the first row. StoreSales and StoreStock write a loaded recordset in one transaction, binding
 * each cell through TListValues, which converts it to its column's affinity and caches one row's
 * cells at a time. Lists are told apart by the address of the SaleList and StockList objects.
 */
#include "ExchangeLists.h"

#include "exchange/RecordsetXmlReader.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <sqlite3.h>

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }

TGridColumns Columns(std::initializer_list<std::pair<const char*, const char*>> list)
{
    TGridColumns c;
    for (const auto& [name, title] : list) {
        c.names << QString::fromLatin1(name);
        c.titles << S(title);
    }
    return c;
}

[[noreturn]] void Refuse(const QString& reason) { throw EListRefused(reason); }

// Any declared type containing "INT", such as "BIGINT", counts as integer, as in SQLite's affinity
// rules.
bool IsIntegerType(const QString& type) { return type.contains(u"INT", Qt::CaseInsensitive); }

bool IsRealType(const QString& type)
{
    return type.contains(u"REAL", Qt::CaseInsensitive) || type.contains(u"FLOA", Qt::CaseInsensitive) ||
           type.contains(u"DOUB", Qt::CaseInsensitive);
}

// "yyyy-mm-dd", optionally with a time, fraction and zone: the text form of the tables.
std::optional<QString> DateTimeForTable(const QString& text)
{
    // Accepts a date, optionally followed by a time after "T" or a space, a fraction, and a zone
    // of "Z" or ±hh:mm; \z anchors at the very end, so a trailing newline fails.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[T ](\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:\\d{2})?\\z"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The fraction and the zone are dropped and a date alone gets midnight, so every accepted
    // value has the 19-character form that IsStoredDateTime checks.
    const QString time = m.captured(2).isEmpty() ? QStringLiteral("00:00:00") : m.captured(2);
    const QString result = m.captured(1) + u' ' + time;
    // The pattern checks only digits; this catches months, days and hours that do not exist, such
    // as month 13 or hour 25.
    if (!QDateTime::fromString(result, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        return std::nullopt;
    return result;
}

TAffinity AffinityOf(const QString& type)
{
    // Integer is tested before real, as SQLite does, so a type naming both is integer; a type with
    // neither, "NUMERIC" included, is text here.
    return IsIntegerType(type) ? TAffinity::Integer : IsRealType(type) ? TAffinity::Real : TAffinity::Text;
}

// A loaded value as a column of that affinity stores it; nullopt when it cannot.
std::optional<QVariant> Convert(const QVariant& v, TFieldKind from, TAffinity to)
{
    // A Null stays Null for every target, so an empty cell binds as NULL.
    if (v.isNull())
        return QVariant();
    if (to == TAffinity::Integer) {
        // A value the reader holds as unsigned 64-bit is refused, since it may not fit qlonglong.
        if (from == TFieldKind::Integer)
            return v.metaType().id() == QMetaType::ULongLong ? std::nullopt : std::optional<QVariant>(v.toLongLong());
        if (from == TFieldKind::Number) {
            const double d = v.toDouble();
            // Only whole numbers up to 9e15 in size pass, which is below 2^53, where every integer
            // is exact in a double: 3.0 gives 3, while 3.5 and 1e16 are refused; NaN fails the
            // trunc comparison.
            if (d != std::trunc(d) || std::fabs(d) > 9.0e15)
                return std::nullopt;
            return QVariant(static_cast<qlonglong>(d));
        }
        if (from == TFieldKind::Text)
            if (auto i = IntegerFromText(v.toString().toStdString()))
                return QVariant(*i);
        // A DateTime value, or text that does not read as an integer, cannot go into an integer
        // column.
        return std::nullopt;
    }
    if (to == TAffinity::Real) {
        if (from == TFieldKind::Integer || from == TFieldKind::Number)
            return QVariant(v.toDouble());
        if (from == TFieldKind::Text)
            if (auto d = NumberFromText(v.toString().toStdString()))
                return QVariant(*d);
        return std::nullopt;
    }
    switch (from) {
    case TFieldKind::DateTime:
        if (auto t = DateTimeForTable(v.toString()))
            return QVariant(*t);
        return std::nullopt;
    case TFieldKind::Number:
        // The shortest text that reads back as the same double, so 0.1 is written as "0.1" rather
        // than with 17 digits.
        return QVariant(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
    case TFieldKind::Integer:
    case TFieldKind::Text:
        break;
    }
    return QVariant(TextParam(v.toString()));  // empty text stays text, not NULL
}

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly n ASCII digits: a sign, a space or any other length fails, so a 12-digit code is not an
// 8-digit number.
bool IsDigits(std::string_view s, size_t n)
{
    if (s.size() != n)
        return false;
    for (const char c : s)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

int TwoDigits(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// "yyyy-mm-dd HH:MM:SS" of a day the calendar has.
bool IsStoredDateTime(std::string_view s)
{
    // Each "d" must be an ASCII digit and every other character must match exactly, so the
    // separators and the length are fixed.
    static constexpr std::string_view form = "dddd-dd-dd dd:dd:dd";
    if (s.size() != form.size())
        return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'd' ? !IsAsciiDigit(s[i]) : s[i] != form[i])
            return false;
    // The year is rebuilt from two two-digit pieces; QDate::isValid rejects days the month lacks,
    // leap years included, and seconds stop at 59.
    return QDate::isValid(TwoDigits(s, 0) * 100 + TwoDigits(s, 2), TwoDigits(s, 5), TwoDigits(s, 8)) && TwoDigits(s, 11) < 24 &&
           TwoDigits(s, 14) < 60 && TwoDigits(s, 17) < 60;
}

// In no column is a value of this kind stored as it is.
constexpr auto kNothingPlain = static_cast<TRowStore::TKind>(0xff);

// The entry frame's amounts are ten characters: each below 10^10 in size, their total below
// four times that.
constexpr double kAmountLimit = 1e10;
constexpr double kTotalLimit = 4 * kAmountLimit;

// A refused value as the box's second line and the log show it: on one line, and short.
QString Shown(const QVariant& value)
{
    const QString text = value.metaType().id() == QMetaType::Double
                             ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                             : value.toString();
    constexpr qsizetype kLongest = 40;
    QString shown;
    // Only the first 40 characters are escaped, so the result can be longer than 40: a tab becomes
    // a backslash and "t". Anything cut off is marked with an ellipsis.
    for (const QChar c : text.left(kLongest)) {
        if (c == u'\n')
            shown += QLatin1String("\\n");
        else if (c == u'\r')
            shown += QLatin1String("\\r");
        else if (c == u'\t')
            shown += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (text.size() > kLongest)
        shown += u'…';
    return shown;
}

int ColumnIndex(const std::vector<TTableColumn>& table, const char* name)
{
    // Case-insensitive, as SQLite column names are; a missing column raises EDatabaseError, not
    // EListRefused, since it is the table that lacks it.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throw EDatabaseError(QStringLiteral("表中没有") + QLatin1String(name) + QStringLiteral("列"));
}

QString Placeholders(size_t n)
{
    QStringList marks;
    // Three gives "?,?,?"; zero gives an empty text.
    for (size_t i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

// A statement of its own on the connection's handle, stepped directly; finalized when it goes.
class TStatement {
public:
    TStatement(TADODB& db, const QString& sql) : m_db(static_cast<sqlite3*>(db.Handle()))
    {
        // A null handle raises here, before sqlite3_prepare_v2 is tried.
        if (!m_db)
            throw EDatabaseError(QStringLiteral("数据库未连接"));
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_st, nullptr) != SQLITE_OK)
            throw EDatabaseError(DatabaseReason(m_db));
    }
    // Finalizing a null statement does nothing in SQLite, and copying is deleted, so each
    // statement is finalized exactly once.
    ~TStatement() { sqlite3_finalize(m_st); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    sqlite3_stmt* Get() const { return m_st; }
    // One step; true for a row. The statement is reset by the next Restart.
    bool Step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        // Any result other than a row or done, such as a constraint failure on insert, raises with
        // the connection's message.
        if (rc != SQLITE_DONE)
            throw EDatabaseError(DatabaseReason(m_db));
        return false;
    }
    // Resetting keeps the bindings; the callers bind every parameter again before each step.
    void Restart() { sqlite3_reset(m_st); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

}  // namespace

std::vector<TTableColumn> TableColumns(TADODB& db, const QString& table)
{
    // The table name is bound, and ordering by cid gives the columns in declared order, which is
    // also the order of "select *" and of the plain insert.
    QSqlQuery q = db.Run(QStringLiteral("select name, type from pragma_table_info(:table) order by cid"),
                         {{QStringLiteral("table"), table}});
    std::vector<TTableColumn> columns;
    while (FetchNext(q))
        columns.push_back({q.value(0).toString(), q.value(1).toString()});
    // An unknown table gives no rows rather than an error, so an empty result is taken as a
    // missing table.
    if (columns.empty())
        throw EDatabaseError(QStringLiteral("没有表") + table);
    return columns;
}

TField FieldOf(const TTableColumn& column)
{
    if (IsIntegerType(column.type))
        return IntegerField(column.name);
    if (IsRealType(column.type))
        return NumberField(column.name);
    return TextField(column.name);
}

const TGridColumns& SaleGridColumns()
{
    static const TGridColumns c = Columns({
        {"kprq", "开票日期"},
        {"fpdm", "发票代码"},
        {"fphm", "发票号码"},
        {"ghdw", "购货单位"},
        {"cllx", "车辆类型"},
        {"cpxh", "厂牌型号"},
        {"cd", "产地"},
        {"jwjehj", "价费合计金额"},
        {"fdjhm", "发动机号码"},
        {"cjhm", "车架号码/车辆识别代码"},
        {"sl", "数量"},
        {"dj", "单价"},
        {"htdh", "合同单号"},
        {"jwfy1", "价外费用名称"},
        {"jwje1", "价外费用金额"},
        {"jwfy2", "价外费用名称"},
        {"jwje2", "价外费用金额"},
        {"jwfy3", "价外费用名称"},
        {"jwje3", "价外费用金额"},
        {"jwhjdx", "价费合计大写"},
        {"saleName", "销货单位名称"},
        {"saleAdd", "地址"},
        {"saleTel", "电话"},
        {"saleMan", "开票人"},
        {"skr", "收款人"},
        {"ghdwID", "身份证号码/组织机构代码"},
    });
    return c;
}

const TGridColumns& StockGridColumns()
{
    static const TGridColumns c = Columns({{"lyrq", "领用日期"},
                                           {"fpdm", "发票代码"},
                                           {"fphmq", "发票号码起"},
                                           {"fphmz", "发票号码止"},
                                           {"dqhm", "当前号码"},
                                           {"lyfs", "领用份数"},
                                           {"syfs", "剩余份数"},
                                           {"kpdName", "开票点名称"}});
    return c;
}

const TListKind& SaleList()
{
    // The fields are the list's name, its table, the date column the month is taken from, the
    // ORDER BY text added to the query, and the file name; callers compare kinds by address, so
    // only these two objects may be passed.
    static const TListKind k{"销售清单", "SaleDetail", "kprq", " order by kprq,fpdm,fphm", "销售清单.xml"};
    return k;
}

const TListKind& StockList()
{
    static const TListKind k{"库存清单", "fpkcxx", "lyrq", "  order by lyrq,fpdm,fphmq", "库存清单.xml"};
    return k;
}

QString ListStatement(const TListKind& kind)
{
    // substr(…,1,7) is the "yyyy-mm" head of the stored date text, so month must have that form;
    // table and column come from the fixed kinds, and only point and month are bound.
    return QStringLiteral("select * from %1 where kpdName = :point and substr(%2,1,7) = :month%3")
        .arg(QLatin1String(kind.table), QLatin1String(kind.dateColumn), QLatin1String(kind.order));
}

QString ListStatementLogText(const TListKind& kind, const QString& point, const QString& month)
{
    // Builds a readable text with the values written in and Left in place of substr; what
    // QueryList runs is ListStatement with bound values.
    return QStringLiteral("select * from %1 where kpdName = \"").arg(QLatin1String(kind.table)) + point +
           QStringLiteral("\" and  Left(%1,7) = ").arg(QLatin1String(kind.dateColumn)) + u'\'' +
           QString(month).replace(u'\'', QLatin1String("''")) + u'\'' + QLatin1String(kind.order);
}

TRecordset QueryList(TADODB& db, const TListKind& kind, const QString& point, const QString& month)
{
    TRecordset rs;
    for (const TTableColumn& c : TableColumns(db, QLatin1String(kind.table)))
        rs.fields.push_back(FieldOf(c));
    // The row store's width is set before any row is appended.
    rs.rows.SetWidth(rs.fields.size());
    // Stepped on the connection directly: the values go into the rows as SQLite holds them,
    // without a value object for each.
    TStatement q(db, ListStatement(kind));
    // The texts are bound with SQLITE_STATIC, so these arrays must outlive the stepping; they live
    // until the function ends.
    const QByteArray pointText = point.toUtf8(), monthText = month.toUtf8();
    sqlite3_bind_text(q.Get(), sqlite3_bind_parameter_index(q.Get(), ":point"), pointText.constData(),
                      static_cast<int>(pointText.size()), SQLITE_STATIC);
    sqlite3_bind_text(q.Get(), sqlite3_bind_parameter_index(q.Get(), ":month"), monthText.constData(),
                      static_cast<int>(monthText.size()), SQLITE_STATIC);
    const int n = static_cast<int>(rs.fields.size());
    // "select *" could differ from the table info read earlier if the table changed in between;
    // the column indexes below rely on the two matching.
    if (sqlite3_column_count(q.Get()) != n)
        throw EDatabaseError(QStringLiteral("查询的列数与表不符"));
    TRowDraft row;
    while (q.Step()) {
        // A SQL NULL leaves its cell unset after Clear, which is how the row store holds a Null.
        row.Clear();
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(q.Get(), i)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                row.SetInteger(i, sqlite3_column_int64(q.Get(), i));
                break;
            case SQLITE_FLOAT:
                row.SetNumber(i, sqlite3_column_double(q.Get(), i));
                break;
            default: {
                // Text and blob are both read as text; sqlite3_column_text is called before
                // sqlite3_column_bytes, as SQLite requires for the byte count to fit the returned
                // text, and a null pointer becomes an empty view.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.Get(), i));
                row.SetUncheckedText(i,
                                     std::string_view(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(q.Get(), i))));
            }
            }
        }
        rs.rows.Append(row);
    }
    return rs;
}

void CheckListColumns(const std::vector<TField>& fields, const std::vector<TTableColumn>& table)
{
    const size_t n = table.size();
    // Surplus columns in the file are allowed: a table of 26 columns needs at least 26 in the
    // file, the first 26 named as the table's columns and in the same order.
    if (fields.size() < n)
        Refuse(QStringLiteral("文件只有%1列，应至少%2列").arg(fields.size()).arg(n));
    for (size_t i = 0; i < n; ++i)
        if (fields[i].name.compare(table[i].name, Qt::CaseInsensitive) != 0)
            Refuse(QStringLiteral("第%1列是%2，应为%3").arg(i + 1).arg(fields[i].name, table[i].name));
}

TListValues::TListValues(const TRecordset& file, const std::vector<TTableColumn>& table, const TListKind* kind)
    : m_file(file), m_table(table), m_rules(table.size(), TRule::Any), m_numbers(table.size(), 0)
{
    CheckListColumns(file.fields, table);
    using K = TRowStore::TKind;
    for (size_t c = 0; c < table.size(); ++c) {
        m_affinity.push_back(AffinityOf(table[c].type));
        const TFieldKind from = file.fields[c].kind;
        const TAffinity to = m_affinity.back();
        // m_plain is the cell kind a column takes without conversion; every other pairing gets
        // kNothingPlain, which no cell kind equals, so Stored converts those cells.
        m_plain.push_back(from == TFieldKind::Text && to == TAffinity::Text         ? K::Text
                          : from == TFieldKind::Number && to == TAffinity::Real     ? K::Number
                          : from == TFieldKind::Integer && to == TAffinity::Integer ? K::Integer
                                                                                    : kNothingPlain);
    }
    // Without a kind there are no rules and m_checked stays empty, so Check does nothing;
    // StoreSales and StoreStock build it this way and only convert values.
    if (!kind)
        return;
    // What the issuing, blank-number and receipt windows write.
    using R = TRule;
    static const std::pair<const char*, TRule> sale[] = {{"kprq", R::DateTime}, {"fpdm", R::Code},    {"fphm", R::Number},
                                                         {"dj", R::Amount},     {"jwje1", R::Amount}, {"jwje2", R::Amount},
                                                         {"jwje3", R::Amount},  {"jwjehj", R::Total}, {"fpzt", R::InvoiceState}};
    static const std::pair<const char*, TRule> stock[] = {{"lyrq", R::DateTime}, {"fpdm", R::Code},      {"fphmq", R::Number},
                                                          {"fphmz", R::Number},  {"kczt", R::RollState}, {"dqhm", R::Number},
                                                          {"lyfs", R::Count},    {"syfs", R::Count}};
    // Compared by address, so kind must be the StockList object itself.
    const bool rolls = kind == &StockList();
    using TRules = std::span<const std::pair<const char*, TRule>>;
    // ColumnIndex raises when the table lacks a column that a rule names.
    for (const auto& [name, rule] : rolls ? TRules(stock) : TRules(sale))
        m_rules[static_cast<size_t>(ColumnIndex(table, name))] = rule;
    // Check reads these five back by position, as first, last, current, received and left.
    if (rolls)
        for (const char* name : {"fphmq", "fphmz", "dqhm", "lyfs", "syfs"})
            m_roll.push_back(ColumnIndex(table, name));
    // A value of the kind its column stores is taken as it is, unless it is an integer too
    // large for a column of integers.
    for (size_t c = 0; c < table.size(); ++c)
        if (m_rules[c] != TRule::Any || m_plain[c] == kNothingPlain || m_plain[c] == TRowStore::TKind::Integer)
            m_checked.push_back(c);
}

void TListValues::RefuseValue(size_t r, size_t c, const QString& why) const
{
    // Rows are counted from 1, and the value shown is the one in the file, before any conversion.
    Refuse(QStringLiteral("第%1行%2列的值%3：%4").arg(r + 1).arg(m_table[c].name, why, Shown(m_file.rows.Value(r, c))));
}

std::optional<QVariant> TListValues::Converted(const QVariant& value, size_t r, size_t c) const
{
    const std::optional<QVariant> v = Convert(value, m_file.fields[c].kind, m_affinity[c]);
    // Refuse throws, so when this returns the optional always holds a value, and callers
    // dereference it directly.
    if (!v)
        RefuseValue(r, c, QStringLiteral("不能存入"));
    return v;
}

TRecord TListValues::Row(size_t r) const
{
    TRecord row = m_file.rows.Row(r);
    row.resize(m_table.size());  // the surplus columns are left
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = *Converted(row[i], r, i);
    return row;
}

void TListValues::Take(size_t r)
{
    // Repeated calls for the same row, as Bind makes for each column, reuse the cached cells.
    if (r == m_row)
        return;
    m_cells.clear();
    // -1 marks a column with no cell in the row, that is a Null; cells of surplus file columns
    // fail the bounds check and are not kept.
    m_at.assign(m_table.size(), -1);
    m_file.rows.ForEachCell(r, [this](const TRowStore::TCell& cell) {
        if (static_cast<size_t>(cell.field) < m_at.size()) {
            m_at[static_cast<size_t>(cell.field)] = static_cast<int>(m_cells.size());
            m_cells.push_back(cell);
        }
    });
    m_row = r;
}

TListValues::TStored TListValues::Stored(size_t r, size_t c)
{
    Take(r);
    return m_at[c] < 0 ? TStored() : Stored(m_cells[static_cast<size_t>(m_at[c])], r, c);
}

TListValues::TStored TListValues::Stored(const TRowStore::TCell& cell, size_t r, size_t c)
{
    TStored v;
    v.null = false;
    using K = TRowStore::TKind;
    const TAffinity to = m_affinity[c];
    // When the kinds are equal the cell's value is taken as it is; for text, the view then points
    // into the row store.
    if (cell.kind != m_plain[c]) {
        // Anything else goes through the one conversion the stored rows are defined by.
        const QVariant converted = *Converted(m_file.rows.Value(r, c), r, c);
        if (to == TAffinity::Integer) {
            v.integer = converted.toLongLong();
        } else if (to == TAffinity::Real) {
            v.real = converted.toDouble();
        } else {
            // The converted text lives in m_converted, so the view is valid only until the next
            // conversion; Bind therefore has SQLite copy it.
            m_converted = converted.toString().toUtf8();
            v.text = std::string_view(m_converted.constData(), static_cast<size_t>(m_converted.size()));
        }
    } else if (cell.kind == K::Text) {
        v.text = cell.text;
    } else if (cell.kind == K::Number) {
        v.real = cell.number;
    } else {
        v.integer = cell.integer;
    }
    return v;
}

void TListValues::Check(size_t r, const TRowDraft& row)
{
    // Only the columns that have a rule or a value that may not convert.
    for (const size_t c : m_checked) {
        const TRule rule = m_rules[c];
        TRowStore::TCell cell;
        // A cell with no value in the draft is allowed only for Amount, Total or no rule; a date,
        // code, number, state or count is required.
        if (!TRowStore::DraftValue(row, static_cast<int>(c), cell)) {
            if (rule == TRule::Any || rule == TRule::Amount || rule == TRule::Total)
                continue;
            Refuse(QStringLiteral("第%1行%2列没有值").arg(r + 1).arg(m_table[c].name));
        }
        const TStored v = Stored(cell, r, c);
        const char* why = nullptr;
        switch (rule) {
        case TRule::Any:
            break;
        case TRule::DateTime:
            if (!IsStoredDateTime(v.text))
                why = "不是“yyyy-mm-dd HH:MM:SS”形式的日期时间";
            break;
        case TRule::Code:
            if (!IsDigits(v.text, 12))
                why = "不是12位数字的发票代码";
            break;
        case TRule::Number:
            if (!IsDigits(v.text, 8))
                why = "不是8位数字的发票号码";
            else
                m_numbers[c] = std::accumulate(v.text.begin(), v.text.end(), qlonglong(0),
                                               [](qlonglong n, char d) { return n * 10 + (d - '0'); });
            break;
        case TRule::InvoiceState:
            if (v.text.size() != 1 || v.text[0] < '0' || v.text[0] > '4')
                why = "不是发票状态0至4";
            break;
        case TRule::RollState:
            if (v.text != "000" && v.text != "101")
                why = "不是库存状态000或101";
            break;
        case TRule::Amount:
        case TRule::Total:
            // Also false for what is not finite.
            if (!(std::fabs(v.real) < (rule == TRule::Amount ? kAmountLimit : kTotalLimit)))
                why = "超出开具发票能录入的金额";
            break;
        case TRule::Count:
            // A count has no check of its own; it only feeds the roll checks.
            m_numbers[c] = v.integer;
            break;
        }
        if (why)
            RefuseValue(r, c, QString::fromUtf8(why));
    }
    // Only stock rows reach the roll checks; each of the five columns has a rule that refuses a
    // missing value, and a failed check throws, so m_numbers holds this row's values.
    if (m_roll.empty())
        return;
    const size_t first = static_cast<size_t>(m_roll[0]), last = static_cast<size_t>(m_roll[1]),
                 current = static_cast<size_t>(m_roll[2]), received = static_cast<size_t>(m_roll[3]),
                 left = static_cast<size_t>(m_roll[4]);
    const auto n = [this](size_t c) { return m_numbers[c]; };
    // Example: numbers 1001 to 1100 allow a current number in that span, a received count of 1 to
    // 100, and a remaining count between 0 and the received count.
    if (n(first) > n(last))
        RefuseValue(r, first, QStringLiteral("在发票号码止之后"));
    if (n(current) < n(first) || n(current) > n(last))
        RefuseValue(r, current, QStringLiteral("不在发票号码起止之间"));
    if (n(received) < 1 || n(received) > n(last) - n(first) + 1)
        RefuseValue(r, received, QStringLiteral("与发票号码起止的份数不符"));
    if (n(left) < 0 || n(left) > n(received))
        RefuseValue(r, left, QStringLiteral("不在0和领用份数之间"));
}

void TListValues::Bind(sqlite3_stmt* st, int param, size_t r, size_t c)
{
    const TStored v = Stored(r, c);
    int rc = SQLITE_OK;
    if (v.null)
        rc = sqlite3_bind_null(st, param);
    else if (m_affinity[c] == TAffinity::Integer)
        rc = sqlite3_bind_int64(st, param, v.integer);
    else if (m_affinity[c] == TAffinity::Real)
        rc = sqlite3_bind_double(st, param, v.real);
    else  // the row's own text stays put while the row is bound; a converted one does not
        rc = sqlite3_bind_text(st, param, v.text.empty() ? "" : v.text.data(), static_cast<int>(v.text.size()),
                               v.text.data() == m_converted.constData() ? SQLITE_TRANSIENT : SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throw EDatabaseError(DatabaseReason(rc, QString::fromUtf8(sqlite3_errstr(rc)), QString()));
}

TRecordset LoadListFile(TADODB& db, const TListKind& kind, const QString& path)
{
    // The other list's table is read as well, only to tell a file of the wrong list from a
    // malformed one.
    const TListKind& other = &kind == &SaleList() ? StockList() : SaleList();
    const std::vector<TTableColumn> table = TableColumns(db, QLatin1String(kind.table));
    const std::vector<TTableColumn> otherTable = TableColumns(db, QLatin1String(other.table));
    TRecordsetLimits limits;
    // The file may carry up to 64 columns beyond the table, and at most a million rows.
    limits.maxColumns = table.size() + 64;
    limits.maxRows = 1000000;
    limits.checkColumns = [&](const std::vector<TField>& fields) {
        try {
            CheckListColumns(fields, table);
        } catch (const EListRefused&) {
            bool ofOther = true;
            try {
                CheckListColumns(fields, otherTable);
            } catch (const EListRefused&) {
                ofOther = false;
            }
            // A file whose header fits the other list gets that message; otherwise the first
            // refusal is rethrown unchanged.
            if (ofOther)
                Refuse(QStringLiteral("这是%1文件，不是%2文件").arg(QString::fromUtf8(other.name), QString::fromUtf8(kind.name)));
            throw;
        }
    };
    std::optional<TListValues> values;
    limits.checkRow = [&](const TRecordset& rs, size_t row, const TRowDraft& draft) {
        // Built on the first row, from the recordset the reader passes in, and kept for the rest
        // of the load.
        if (!values)
            values.emplace(rs, table, &kind);
        values->Check(row, draft);
    };
    return LoadRecordsetXmlFile(path, limits);
}

TStoreResult StoreSales(TADODB& db, const TRecordset& file)
{
    const std::vector<TTableColumn> table = TableColumns(db, QStringLiteral("SaleDetail"));
    TListValues values(file, table);
    const int code = ColumnIndex(table, "fpdm");
    const int number = ColumnIndex(table, "fphm");
    TStoreResult result;
    // A month's list reaches pages all over the invoice table's indexes: 64 MiB of page cache
    // for the connection keeps them in memory.
    db.Run(QStringLiteral("PRAGMA cache_size = -65536"));
    db.RunInTransaction([&] {
        // The row is added unless its invoice is stored, also by an earlier row. Two statements:
        // an insert that selects from its own table is written with a statement journal, which
        // doubled the time of a large list.
        TStatement find(db, QStringLiteral("select 1 from SaleDetail where fpdm = ? and fphm = ? limit 1"));
        TStatement insert(db, QStringLiteral("insert into SaleDetail values (%1)").arg(Placeholders(table.size())));
        const int n = static_cast<int>(table.size());
        for (size_t r = 0; r < file.rows.size(); ++r) {
            // Both key columns come from the same row, so Take reads the row once and the insert
            // below reuses its cells.
            find.Restart();
            values.Bind(find.Get(), 1, r, static_cast<size_t>(code));
            values.Bind(find.Get(), 2, r, static_cast<size_t>(number));
            const bool stored = find.Step();
            // Reset right after the single step, so the find holds no pending result while the
            // insert writes to the same table.
            find.Restart();
            if (stored) {
                ++result.skipped;
                continue;
            }
            insert.Restart();
            for (int c = 0; c < n; ++c)
                values.Bind(insert.Get(), c + 1, r, static_cast<size_t>(c));
            // Step throws when the insert fails, which ends the transaction's work; its false
            // return for done is not needed.
            insert.Step();
            // Of two file rows with the same code and number, the first is inserted and the second
            // is skipped.
            ++result.stored;
        }
    });
    return result;
}

TStoreResult StoreStock(TADODB& db, const TRecordset& file)
{
    const std::vector<TTableColumn> table = TableColumns(db, QStringLiteral("fpkcxx"));
    TListValues values(file, table);
    const int key[4] = {ColumnIndex(table, "lyrq"), ColumnIndex(table, "fpdm"), ColumnIndex(table, "fphmq"),
                        ColumnIndex(table, "fphmz")};
    // One "name=?" per column in table order, so the update takes the same parameters as the
    // insert, plus the rowid as parameter n+1.
    QStringList assignments;
    for (const TTableColumn& c : table)
        assignments << c.name + QStringLiteral("=?");
    TStoreResult result;
    db.RunInTransaction([&] {
        // "is" lets a NULL key match a NULL, as the search of the stored rows does.
        TStatement find(db, QStringLiteral("select rowid from fpkcxx where lyrq is ? and fpdm is ? and "
                                           "fphmq is ? and fphmz is ? order by rowid limit 1"));
        TStatement update(db, QStringLiteral("update fpkcxx set %1 where rowid=?").arg(assignments.join(u',')));
        TStatement insert(db, QStringLiteral("insert into fpkcxx values (%1)").arg(Placeholders(table.size())));
        const int n = static_cast<int>(table.size());
        for (size_t r = 0; r < file.rows.size(); ++r) {
            find.Restart();
            for (int k = 0; k < 4; ++k)
                values.Bind(find.Get(), k + 1, r, static_cast<size_t>(key[k]));
            const bool stored = find.Step();
            // The first matching row by rowid is the one updated; other rows with the same key are
            // left as they are.
            const sqlite3_int64 rowid = stored ? sqlite3_column_int64(find.Get(), 0) : 0;
            find.Restart();
            // Both statements take the same n column parameters, so one binding loop serves
            // either.
            TStatement& store = stored ? update : insert;
            store.Restart();
            for (int c = 0; c < n; ++c)
                values.Bind(store.Get(), c + 1, r, static_cast<size_t>(c));
            if (stored)
                sqlite3_bind_int64(store.Get(), n + 1, rowid);
            store.Step();
            // Updates count as stored too and nothing is skipped, so a later file row with the
            // same key overwrites the earlier one.
            ++result.stored;
        }
    });
    return result;
}
