/*
 * Wraps one Qt SQLite connection under a unique name and refuses to open a file that is missing or
 * is not the program's database. Writes such as WAL mode happen only after those checks pass.
 * Statements run several ways: ExecSQL and OpenSQL return counts and leave reasons in m_lastError.
 * FirstRow, Run and Scalar raise EDatabaseError. ReadRows steps directly on the sqlite3 handle and
 * packs values into TReadRows' compact row blocks. The shared m_query is finished before each
 * reuse and before commit or rollback, so no open read holds the connection.
 */
#include "TADODB.h"

#include "DatabaseError.h"
#include "Errors.h"
#include "Schema.h"
#include "TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <sys/mman.h>

namespace {
// Names run "tallyra-1", "tallyra-2", and so on. The atomic counter keeps them distinct even when
// objects are built on several threads, so one object's removeDatabase never drops another
// object's connection.
QString NewConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tallyra-%1").arg(++counter);
}
}  // namespace

// next() returns false both at the end of rows and on a failed step. A valid lastError tells the
// two apart and is raised with its reason.
bool FetchNext(QSqlQuery& q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        throw EDatabaseError(DatabaseReason(q.lastError()));
    return false;
}

namespace {
// The kinds of TReadRows values, in the top bits of a row's entries.
enum TCellKind : quint32 { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4 };
// Each row starts with one 32-bit entry per column. The low 29 bits hold the value's offset from
// the row start and the top 3 bits its kind, so a row must stay within kOffsetMask (536870911)
// bytes.
constexpr int kKindShift = 29;
constexpr quint32 kOffsetMask = (quint32(1) << kKindShift) - 1;

// Binds as Qt's driver does: a null text, byte array or date binds NULL; texts as text.
int BindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    const int type = v.typeId();
    const bool null = v.isNull() || (type == QMetaType::QString && v.toString().isNull()) ||
                      (type == QMetaType::QByteArray && v.toByteArray().isNull()) ||
                      (type == QMetaType::QDate && v.toDate().isNull());
    if (null)
        return sqlite3_bind_null(st, index);
    switch (type) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, v.toDouble());
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(st, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// memcpy reads at any byte offset. Rows put 8-byte values right after 4-byte lengths, so a cast
// pointer would read them unaligned.
template <class T>
T Read(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Returns the position just past the written value, so successive writes chain.
template <class T>
char* Write(char* at, const T& value)
{
    std::memcpy(at, &value, sizeof(T));
    return at + sizeof(T);
}
}  // namespace

// An out-of-range row or column gives an invalid QVariant. Text and blob cells are a 4-byte length
// followed by that many bytes.
QVariant TReadRows::Value(int row, int column) const
{
    if (row < 0 || column < 0 || row >= RowCount() || column >= ColumnCount())
        return {};
    const char* block = m_rows[size_t(row)];
    const quint32 entry = Read<quint32>(block + sizeof(quint32) * size_t(column));
    const char* at = block + (entry & kOffsetMask);
    switch (entry >> kKindShift) {
    case kInteger:
        return QVariant(Read<qint64>(at));
    case kReal:
        return QVariant(Read<double>(at));
    case kText:
        return QString::fromUtf8(at + sizeof(quint32), Read<quint32>(at));
    case kBlob:
        return QByteArray(at + sizeof(quint32), Read<quint32>(at));
    default:
        return QVariant(QMetaType::fromType<QString>());  // Null, as a query gives it
    }
}

// Gives a view straight into the row block, with no copy or decoding, valid only while the blocks
// live. A cell of any kind but text gives nullopt, so a NULL is not taken for empty text.
std::optional<std::string_view> TReadRows::TextBytes(int row, int column) const
{
    if (row < 0 || column < 0 || row >= RowCount() || column >= ColumnCount())
        return std::nullopt;
    const char* block = m_rows[size_t(row)];
    const quint32 entry = Read<quint32>(block + sizeof(quint32) * size_t(column));
    if ((entry >> kKindShift) != kText)
        return std::nullopt;
    const char* at = block + (entry & kOffsetMask);
    return std::string_view(at + sizeof(quint32), Read<quint32>(at));
}

char* TReadRows::NewRow(size_t size)
{
    // Rows in blocks of 2 MiB, on huge pages where the system has them: an allocation per row,
    // or a page fault every 4 KiB, would cost more than the reading.
    constexpr size_t kBlock = size_t(2) << 20;
    // A new block is taken before the first row, or when the row does not fit in what is left.
    // Example: a 3 MiB row gives m_free = (3 MiB + 2 MiB − 1) / 2 MiB × 2 MiB = 4 MiB, and this
    // rounding also gives aligned_alloc the size-multiple-of-alignment it needs.
    if (size > m_free || m_blocks.empty()) {
        m_free = (std::max(kBlock, size) + kBlock - 1) / kBlock * kBlock;
        char* block = static_cast<char*>(std::aligned_alloc(kBlock, m_free));
        if (!block)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // madvise is only advice; if it is refused, the block simply uses ordinary pages.
        madvise(block, m_free, MADV_HUGEPAGE);
#endif
        // Whatever space the previous block had left is abandoned; m_next and m_free always
        // describe the newest block.
        m_blocks.emplace_back(block);
        m_next = block;
    }
    char* row = m_next;
    m_next += size;
    m_free -= size;
    m_rows.push_back(row);
    return row;
}

// Each field's type is taken from its value, so a NULL cell yields a QString field, just as Value
// returns it.
QSqlRecord TReadRows::Record(int row) const
{
    QSqlRecord record;
    for (int c = 0; c < m_fields.size(); ++c) {
        const QVariant value = Value(row, c);
        QSqlField field(m_fields[c], value.metaType());
        field.setValue(value);
        record.append(field);
    }
    return record;
}

// Moves the other set's blocks, not their bytes, so the moved row pointers stay valid without
// copying. An empty receiver with no fields takes the incoming fields; otherwise the fields must
// be equal, or EDatabaseError is raised.
void TReadRows::Append(TReadRows&& more)
{
    if (&more == this || more.m_rows.empty())
        return;
    if (m_rows.empty() && m_fields.isEmpty())
        m_fields = more.m_fields;
    else if (more.m_fields != m_fields)
        throw EDatabaseError(QStringLiteral("rows of other fields cannot be appended"));
    m_rows.insert(m_rows.end(), more.m_rows.begin(), more.m_rows.end());
    for (auto& block : more.m_blocks)
        m_blocks.push_back(std::move(block));
    // New rows go on after more's last row; the rest of this block is left unused.
    m_next = more.m_next;
    m_free = more.m_free;
    // Resetting more leaves it empty, so it keeps no pointers into the blocks this set now owns.
    more = TReadRows();
}

void TReadRows::DropTrailingFields(int n)
{
    // The rows keep their entries: Value never reaches past the fields.
    m_fields.resize(std::max<qsizetype>(0, m_fields.size() - n));
}

// Returns the first six characters of the trimmed, upper-cased text; for example "  select * from
// t" gives "SELECT". A statement starting with WITH or a comment gives another word and is refused
// as kWrongKind.
QString StatementKind(const QString& statement) { return TrimBlanks(statement).toUpper().left(6); }

// Nothing is opened here; Connect opens the file. The busy timeout makes SQLite wait up to 5000 ms
// on a lock held by another connection before failing with SQLITE_BUSY.
TADODB::TADODB(const QString& databaseFile, const QString& userName, const QString& password, const QString& databasePassword)
    : m_file(databaseFile),
      m_connectionString(QStringLiteral("Provider=QSQLITE;Data Source=") + databaseFile + QStringLiteral(";User ID=") + userName +
                         QStringLiteral(";Password=") + password +
                         QStringLiteral(";Persist Security Info=True;Database Password=") + databasePassword),
      m_connectionName(NewConnectionName())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(databaseFile);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    ResetComponents();
}

// The query and the table model go before the connection is closed and the last QSqlDatabase copy
// is dropped. removeDatabase expects nothing to be using the connection any more.
TADODB::~TADODB()
{
    m_table.reset();
    m_query.reset();
    Close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// These are rebuilt after each Connect so that they are bound to the open connection. With manual
// submit, the model's edits stay pending until they are submitted explicitly.
void TADODB::ResetComponents()
{
    m_query = std::make_unique<QSqlQuery>(m_db);
    m_table = std::make_unique<QSqlTableModel>(nullptr, m_db);
    m_table->setEditStrategy(QSqlTableModel::OnManualSubmit);
}

// The driver's handle type name is checked before the cast, so a closed connection, or a driver
// not backed by SQLite, gives null.
void* TADODB::Handle() const
{
    if (!m_db.isOpen() || !m_db.driver())
        return nullptr;
    const QVariant v = m_db.driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

// When the connection is already open, nothing is probed again; only the components are rebuilt.
// Otherwise each refusal leaves its reason in m_connectFailure, closes the connection and returns
// false.
bool TADODB::Connect()
{
    if (!m_db.isOpen()) {
        m_connectFailure.clear();
        const QString file = QDir::toNativeSeparators(m_file);
        const QString cannotOpen = QStringLiteral("无法打开数据库文件：") + file;
        // SQLite would create a missing file: the program must never do that.
        if (!QFileInfo(m_file).isFile()) {
            m_connectFailure = cannotOpen;
            return false;
        }
        if (!m_db.open()) {
            m_connectFailure = cannotOpen + u'\n' + DatabaseReason(m_db.lastError(), this);
            return false;
        }
        // A file that is not a database opens fine and fails on the first read; another
        // program's database (or an empty file) reads fine and lacks our tables. Either is
        // refused here, before anything is written into it: the journal mode, the indexes and
        // update.sql would all write.
        const QString notOurs = QStringLiteral("数据库文件不是本程序的数据库或已损坏：") + file;
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QSqlError error = probe.lastError();
            // Only a "not a database" or "corrupt" code marks the file as not ours. Any other
            // code, a lock for instance, is reported as a failure to open.
            const int code = error.nativeErrorCode().toInt() & 0xff;
            m_connectFailure =
                (code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? notOurs : cannotOpen) + u'\n' + DatabaseReason(error, this);
        } else {
            probe.finish();
            try {
                // MissingSchema raises when the file's catalogue cannot be read. That case is
                // treated as not ours too.
                if (const QString missing = MissingSchema(Handle()); !missing.isEmpty())
                    m_connectFailure = notOurs + u'\n' + missing;
            } catch (const EDatabaseError& e) {
                m_connectFailure = notOurs + u'\n' + e.Text();
            }
        }
        if (!m_connectFailure.isEmpty()) {
            // The probe is released first, so that no statement is still holding the connection
            // being closed.
            probe = QSqlQuery();
            m_db.close();
            return false;
        }
        probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        probe.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    ResetComponents();
    return true;
}

// The query is finished and the model cleared first, so neither holds a statement. Returns true
// when the connection ends up closed, including when it was closed already.
bool TADODB::Close()
{
    if (m_query)
        m_query->finish();
    if (m_table)
        m_table->clear();
    if (m_db.isOpen())
        m_db.close();
    return !m_db.isOpen();
}

bool TADODB::Connected() const { return m_db.isOpen(); }

// Reads SQLite's autocommit flag, so it also sees transactions begun by a plain "begin" statement,
// not only by BeginTrans. False when there is no connection.
bool TADODB::InTransaction() const
{
    auto* h = static_cast<sqlite3*>(Handle());
    return h && sqlite3_get_autocommit(h) == 0;
}

// Lists the SQL of statements on the handle that have started stepping and are not yet reset,
// meaning those still holding a read open.
QStringList TADODB::ActiveStatements() const
{
    QStringList active;
    auto* h = static_cast<sqlite3*>(Handle());
    if (!h)
        return active;
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s))
            active << QString::fromUtf8(sqlite3_sql(s));
    return active;
}

// Refuses to nest: a second BeginTrans while any transaction is open raises. Returns 1 on success.
int TADODB::BeginTrans()
{
    if (!m_db.isOpen())
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("a transaction is already active"));
    if (!m_db.transaction())
        throw EDatabaseError(DatabaseReason(m_db.lastError(), this));
    return 1;
}

// m_query is finished before the commit because its pending read could block the commit. The
// m_beforeCommit hook, when set, runs inside the transaction; if it throws, no commit happens.
void TADODB::CommitTrans()
{
    m_query->finish();
    if (m_beforeCommit)
        m_beforeCommit();
    if (!m_db.commit())
        throw EDatabaseError(DatabaseReason(m_db.lastError(), this));
}

void TADODB::RollbackTrans()
{
    m_query->finish();
    // SQLite may already have rolled back on its own (I/O error, full disk).
    if (!InTransaction())
        return;
    if (!m_db.rollback())
        throw EDatabaseError(DatabaseReason(m_db.lastError(), this));
}

// Any exception from work or from the commit triggers a rollback and is then rethrown unchanged. A
// std::exception from the rollback goes to rollbackFailed when one is given and is otherwise
// dropped, so it never replaces the original exception.
void TADODB::RunInTransaction(const std::function<void()>& work, const std::function<void(const std::exception&)>& rollbackFailed)
{
    BeginTrans();
    try {
        work();
        CommitTrans();
    } catch (...) {
        try {
            RollbackTrans();
        } catch (const std::exception& e) {
            if (rollbackFailed)
                rollbackFailed(e);
        }
        throw;
    }
}

// A null string becomes "" so that the value binds as empty text, whereas a null string would bind
// NULL.
QString TextParam(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// A null variant typed as QString: it binds NULL, matching what Value returns for a NULL cell.
QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }

// A null value stays NULL; anything else becomes text, so 42 becomes "42" and an empty string
// stays "".
QVariant TextKeepingNull(const QVariant& value) { return value.isNull() ? NullText() : TextParam(value.toString()); }

// Prepares the statement, then binds each parameter by name, adding a missing ':' (so "id" becomes
// ":id"), then executes it. A failure is recorded in m_lastError and reported by returning false,
// not by throwing.
bool TADODB::Execute(QSqlQuery& q, const QString& statement, const TParams& params)
{
    if (!q.prepare(statement)) {
        m_lastError = DatabaseReason(q.lastError(), this);
        return false;
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), it.value());
    if (!q.exec()) {
        m_lastError = DatabaseReason(q.lastError(), this);
        return false;
    }
    return true;
}

// The statement kind is checked before touching the connection. Connect's result is not relied on;
// the isOpen check after it decides. Returns the number of rows affected (0 when none matched), or
// kFailed.
int TADODB::ExecSQL(const QString& statement, const TParams& params)
{
    const QString kind = StatementKind(statement);
    if (kind != u"INSERT" && kind != u"UPDATE" && kind != u"DELETE")
        return kWrongKind;
    Connect();
    m_query->finish();
    if (!m_db.isOpen()) {
        m_lastError = QStringLiteral("数据库未连接");
        return kFailed;
    }
    if (!Execute(*m_query, statement, params))
        return kFailed;
    const int affected = m_query->numRowsAffected();
    m_query->finish();
    return affected;
}

// On an empty result, rows is left as the caller passed it and 0 is returned. On a failed step,
// rows still receives the rows read before the failure, together with kFailed.
int TADODB::OpenSQL(const QString& statement, TRows& rows, const TParams& params)
{
    if (StatementKind(statement) != u"SELECT")
        return kWrongKind;
    Connect();
    m_query->finish();
    if (!m_db.isOpen()) {
        m_lastError = QStringLiteral("数据库未连接");
        return kFailed;
    }
    m_query->setForwardOnly(true);
    if (!Execute(*m_query, statement, params))
        return kFailed;
    TRows read;
    while (m_query->next()) {
        const QSqlRecord rec = m_query->record();
        std::vector<QVariant> row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.push_back(rec.value(i));
        read.push_back(std::move(row));
    }
    // next() stops both at the end and on an error, so lastError is checked after the loop to tell
    // them apart.
    const QSqlError error = m_query->lastError();
    m_query->finish();
    if (error.isValid()) {
        m_lastError = DatabaseReason(error, this);
        rows = std::move(read);
        return kFailed;
    }
    if (read.empty())
        return 0;
    rows = std::move(read);
    return static_cast<int>(rows.size());
}

// Works directly on the handle and never calls Connect, so the connection must already be open.
TReadRows TADODB::ReadRows(const QString& statement, const TParams& params)
{
    auto* h = static_cast<sqlite3*>(Handle());
    if (!h)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
        const QString error = DatabaseReason(h);
        sqlite3_finalize(st);
        throw EDatabaseError(error);
    }
    // Let go whatever happens: a statement kept would hold its read.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(st, sqlite3_finalize);
    const auto fail = [h](const QString& what) { throw EDatabaseError(what.isEmpty() ? DatabaseReason(h) : what); };
    int bound = 0;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QByteArray name = (it.key().startsWith(u':') ? it.key() : u':' + it.key()).toUtf8();
        // A parameter the statement does not name is skipped. Afterwards, every parameter of the
        // statement must have been bound: with :a and :b and only {a} given, 1 ≠ 2 gives
        // "Parameter count mismatch". Unnamed "?" parameters can never match a name.
        const int index = sqlite3_bind_parameter_index(st, name.constData());
        if (index == 0)
            continue;
        if (BindValue(st, index, it.value()) != SQLITE_OK)
            fail({});
        ++bound;
    }
    if (bound != sqlite3_bind_parameter_count(st))
        fail(QStringLiteral("Parameter count mismatch"));

    TReadRows rows;
    const int columns = sqlite3_column_count(st);
    for (int c = 0; c < columns; ++c)
        rows.m_fields << QString::fromUtf8(sqlite3_column_name(st, c));
    struct TCell {
        int type;
        const char* bytes;
        quint32 size;
    };
    std::vector<TCell> cells(static_cast<size_t>(columns));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The row's size first, then room for all of it at once.
        size_t size = sizeof(quint32) * size_t(columns);
        for (int c = 0; c < columns; ++c) {
            TCell& cell = cells[size_t(c)];
            cell.type = sqlite3_column_type(st, c);
            if (cell.type == SQLITE_INTEGER || cell.type == SQLITE_FLOAT) {
                size += 8;
            } else if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
                // The text or blob pointer is read before sqlite3_column_bytes, so the size counts
                // the same form of the value. Both stay valid until the next step, which lets the
                // second pass copy from them.
                cell.bytes = cell.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(st, c))
                                                      : static_cast<const char*>(sqlite3_column_blob(st, c));
                cell.size = quint32(sqlite3_column_bytes(st, c));
                // A null pointer with a nonzero size means SQLite could not allocate the value.
                if (!cell.bytes && cell.size > 0)
                    fail({});  // out of memory
                size += sizeof(quint32) + cell.size;
            }
        }
        // A row larger than this could not have its offsets encoded in 29 bits.
        if (size > kOffsetMask)
            fail(QStringLiteral("a row too large to be held"));
        // Example: the row (7, 'ab', NULL) is 12 header bytes + 8 + (4 + 2) = 26 bytes. Its
        // entries are 12|kInteger<<29, 20|kText<<29 and 0, the last for the NULL.
        char* const row = rows.NewRow(size);
        char* entry = row;
        char* at = row + sizeof(quint32) * size_t(columns);
        for (int c = 0; c < columns; ++c) {
            const TCell& cell = cells[size_t(c)];
            const quint32 offset = quint32(at - row);
            switch (cell.type) {
            case SQLITE_INTEGER:
                entry = Write(entry, offset | (kInteger << kKindShift));
                at = Write(at, qint64(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                entry = Write(entry, offset | (kReal << kKindShift));
                at = Write(at, sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                entry = Write(entry, offset | ((cell.type == SQLITE_TEXT ? kText : kBlob) << kKindShift));
                at = Write(at, cell.size);
                if (cell.size > 0)
                    std::memcpy(at, cell.bytes, cell.size);
                at += cell.size;
                break;
            default:
                // A NULL cell has offset 0 and takes no bytes of its own.
                entry = Write(entry, quint32(kNull << kKindShift));
                break;
            }
        }
    }
    // The loop ends on SQLITE_DONE or on an error; an error is raised with the handle's reason,
    // and the rows read so far are discarded.
    if (rc != SQLITE_DONE)
        fail({});
    return rows;
}

// Unlike OpenSQL, this raises instead of returning codes, and it does not reconnect. It returns
// nullopt when there is no row; any rows after the first are not read.
std::optional<QSqlRecord> TADODB::FirstRow(const QString& statement, const TParams& params)
{
    m_query->finish();
    if (!m_db.isOpen())
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    if (!Execute(*m_query, statement, params))
        throw EDatabaseError(m_lastError);
    std::optional<QSqlRecord> row;
    if (m_query->next())
        row = m_query->record();
    const QSqlError error = m_query->lastError();
    m_query->finish();
    if (error.isValid())
        throw EDatabaseError(DatabaseReason(error, this));
    return row;
}

// Uses a fresh QSqlQuery rather than m_query, so the caller can iterate over it while other
// methods reuse m_query. The returned query keeps its statement active until it is finished or
// destroyed.
QSqlQuery TADODB::Run(const QString& statement, const TParams& params)
{
    if (!m_db.isOpen())
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    QSqlQuery q(m_db);
    if (!Execute(q, statement, params))
        throw EDatabaseError(m_lastError);
    return q;
}

// Returns the first column of the first row, or an invalid QVariant when there are no rows.
QVariant TADODB::Scalar(const QString& statement, const TParams& params)
{
    QSqlQuery q = Run(statement, params);
    return q.next() ? q.value(0) : QVariant();
}
