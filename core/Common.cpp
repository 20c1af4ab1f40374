/*
 * Reads and writes the records this program keeps in the database: company base info, car types,
 * models, the clerk password and the invoice rolls of the current point. Each loader runs one
 * query through TADODB and copies named columns, with null read as empty text. The invoice part
 * finds the point's current roll, opening the oldest received one when no opened roll has copies
 * left. It then advances the roll that holds an issued number, moving its current number on and
 * taking one copy off. LoadPassword, SavePassword and GetCurInvoice catch ETallyraError and report
 * false, while the list loaders and TInvoiceAdvance throw EDatabaseError.
 */
#include "Common.h"

#include "DatabaseError.h"
#include "Errors.h"
#include "Globals.h"
#include "PubFun.h"
#include "TADODB.h"
#include "TLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>

namespace {
// Of a query on its row or of a record read from one.
template <class TRow>
QString Text(const TRow& q, const char* field)
{
    const QVariant v = q.value(QString::fromLatin1(field));
    // A null column yields an empty string, so callers cannot tell null from empty text.
    return v.isNull() ? QString() : v.toString();
}
}  // namespace

bool LoadBaseInfo(TADODB& database, TBaseInfo& record)
{
    // Connect sits outside the try, so an error it throws reaches the caller instead of becoming
    // false.
    database.Connect();
    try {
        // Only the row with the lowest id is read and any further rows are ignored; an empty table
        // gives false.
        const std::optional<QSqlRecord> row = database.FirstRow(QStringLiteral("select * from baseinfo order by id"));
        if (!row)
            return false;
        const QSqlRecord& q = *row;
        record.corpName = Text(q, "corpName");
        record.corpAdd = Text(q, "corpAdd");
        record.corpTel = Text(q, "corpTel");
        record.corpTaxID = Text(q, "corpTaxID");
        record.corpBank = Text(q, "corpBank");
        record.corpAcount = Text(q, "corpAcount");
        record.ManageTaxID = Text(q, "ManageTaxID");
        record.OperMan = Text(q, "OperMan");
        record.kpdName = Text(q, "kpdName");
        record.flag = Text(q, "flag");
        return true;
    } catch (const ETallyraError&) {
        return false;
    }
}

void LoadCarTypes(TADODB& database, QStringList& list)
{
    // The list is cleared before reading, so after a failed fetch it holds the rows read up to the
    // error.
    list.clear();
    QSqlQuery q = database.Run(QStringLiteral("select * from CLLX  order by CJID"));
    while (q.next())
        list.append(Text(q, "cllx"));
    // next() returns false both at the end and on a failed fetch; this check tells them apart and
    // throws on the latter.
    if (q.lastError().isValid())
        throw EDatabaseError(DatabaseReason(q.lastError()));
}

void LoadModels(TADODB& database, TModelList& list)
{
    list.clear();
    QSqlQuery q = database.Run(QStringLiteral("select * from SCCJ  order by id"));
    while (q.next()) {
        TCPXH m;
        // A null id reads as 0.
        m.id = q.value(QStringLiteral("id")).toInt();
        m.cpxh = Text(q, "cpxh");
        m.sccj = Text(q, "sccj");
        m.cd = Text(q, "cd");
        list.append(m);
    }
    if (q.lastError().isValid())
        throw EDatabaseError(DatabaseReason(q.lastError()));
}

bool LoadPassword(QString& password)
{
    try {
        // A missing database and an empty table both reach the catch, which hands back
        // kInitialPassword and false; only a row actually read gives true.
        if (!DataBase)
            throw EDatabaseError(QStringLiteral("no database"));
        QSqlQuery q = DataBase->Run(QStringLiteral("select passwd from passwd"));
        // A table without a row would lock the clerk out for good: fall back to the initial one.
        if (!q.next())
            throw EDatabaseError(QStringLiteral("no password row"));
        password = Text(q, "passwd");
        return true;
    } catch (const ETallyraError&) {
        password = kInitialPassword;
        return false;
    }
}

bool SavePassword(const QString& newPassword)
{
    try {
        if (!DataBase)
            return false;
        // With any row present every row's passwd is overwritten, and with none a single row is
        // inserted, so the table ends up holding the new password either way.
        const int n = DataBase->Scalar(QStringLiteral("select count(*) from passwd")).toInt();
        const TParams p{{QStringLiteral("p"), newPassword}};
        if (n != 0)
            DataBase->Run(QStringLiteral("update passwd set passwd=:p"), p);
        else
            DataBase->Run(QStringLiteral("insert into passwd(passwd) values(:p)"), p);
        return true;
    } catch (const ETallyraError&) {
        return false;
    }
}

namespace {
// The statements that find and open the current roll, prepared once: a run of numbers takes
// them for every number. Each reads only the point's rolls with copies left.
struct TRollQueries {
    QSqlQuery first;
    QSqlQuery open;
    // Both statements run on db's shared connection; a failed prepare throws, so a built object
    // always holds two prepared statements.
    explicit TRollQueries(TADODB& db) : first(db.Connection()), open(db.Connection())
    {
        first.setForwardOnly(true);
        if (!first.prepare(QStringLiteral("select fpdm,fphmq,fphmz,dqhm from fpkcxx where syfs >0 and kczt = :kczt and "
                                          "kpdName=:p order by lyrq,fpdm,fphmq")))
            throw EDatabaseError(DatabaseReason(first.lastError()));
        if (!open.prepare(QStringLiteral("update fpkcxx set kczt=:kczt where fpdm=:fpdm and fphmq=:q and fphmz=:z")))
            throw EDatabaseError(DatabaseReason(open.lastError()));
    }
};

// The record is filled only when all four columns are set and stays untouched when no row is
// found. finish releases the result so the same statement can run again for the next state, and a
// row with a null column throws only after that.
bool FirstRoll(QSqlQuery& q, const QString& state, TCurFPInfo& record)
{
    q.bindValue(QStringLiteral(":kczt"), state);
    q.bindValue(QStringLiteral(":p"), CorpInfo.kpdName);
    if (!q.exec())
        throw EDatabaseError(DatabaseReason(q.lastError()));
    const bool found = FetchNext(q);
    const bool complete = found && !q.value(0).isNull() && !q.value(1).isNull() && !q.value(2).isNull() && !q.value(3).isNull();
    if (complete) {
        record.fpdm = q.value(0).toString();
        record.fphmq = q.value(1).toString();
        record.fphmz = q.value(2).toString();
        record.dqhm = q.value(3).toString();
    }
    q.finish();
    if (found && !complete)
        throw EDatabaseError(QStringLiteral("a roll without code or numbers"));
    return found;
}

// The oldest opened roll of this point with copies left, else the oldest received one, which
// is opened. False when the point has none.
bool CurrentRoll(TRollQueries& queries, TCurFPInfo& record)
{
    // Opened rolls win, and a received roll is looked for only when none has copies left; the same
    // prepared select serves both calls.
    if (FirstRoll(queries.first, RollState::InUse, record))
        return true;
    if (!FirstRoll(queries.first, RollState::Received, record))
        return false;
    QSqlQuery& q = queries.open;
    // The update finds the roll by its code and its first and last numbers, the values the select
    // just returned.
    q.bindValue(QStringLiteral(":kczt"), RollState::InUse);
    q.bindValue(QStringLiteral(":fpdm"), record.fpdm);
    q.bindValue(QStringLiteral(":q"), record.fphmq);
    q.bindValue(QStringLiteral(":z"), record.fphmz);
    if (!q.exec())
        throw EDatabaseError(DatabaseReason(q.lastError()));
    return true;
}
}  // namespace

bool GetCurInvoice(TCurFPInfo& record, QString* failure)
{
    try {
        if (!DataBase || !DataBase->Connected())
            throw EDatabaseError(QStringLiteral("数据库未连接"));
        TADODB& db = *DataBase;
        // The statements are prepared anew on each call here, while TInvoiceAdvance keeps its own
        // set for a run of numbers.
        TRollQueries queries(db);
        // No roll gives false with failure untouched, so CurInvoiceErrorText then shows only its
        // fixed message.
        if (!CurrentRoll(queries, record))
            return false;
        // syfs becomes the copies left across all of the point's rolls, not just the current one;
        // a null sum leaves record.syfs as the caller set it.
        const std::optional<QSqlRecord> sum =
            db.FirstRow(QStringLiteral("select sum(syfs) as syfs from fpkcxx where syfs >0  and kpdName=:p"),
                        {{QStringLiteral("p"), CorpInfo.kpdName}});
        if (sum && !sum->value(0).isNull())
            record.syfs = sum->value(0).toInt();
        return true;
    } catch (const ETallyraError& e) {
        if (failure)
            *failure = e.Text();
        return false;
    }
}

QString CurInvoiceErrorText(const QString& failure)
{
    const QString text = QStringLiteral("取当前发票号码错误,请检查是否有可用的发票!");
    if (failure.isEmpty())
        return text;
    // Only a non-empty failure is logged, and the returned text carries it on a second line.
    WriteLogLine(QStringLiteral("取当前发票号码错误：") + failure);
    return text + u'\n' + failure;
}

// Every statement shares DataBase's connection; the roll queries let Advance open the next roll
// before moving numbers.
struct TInvoiceAdvance::TData {
    TRollQueries rolls;
    QSqlQuery find;
    QSqlQuery move;
    explicit TData(TADODB& db) : rolls(db), find(db.Connection()), move(db.Connection()) {}
};

TInvoiceAdvance::TInvoiceAdvance()
{
    if (!DataBase)
        throw EDatabaseError(QStringLiteral("no database"));
    // d is built only after the database check, so that throw leaves no object behind.
    d = std::make_unique<TData>(*DataBase);
    // The rolls are found first and moved by row id: one update that found them itself would
    // change the index it walks and so collect its rows in a temporary table for every number.
    d->find.setForwardOnly(true);
    // find picks the point's rolls of this code whose range holds the number, that still have
    // copies left and have no more left than were received.
    if (!d->find.prepare(QStringLiteral("select rowid from fpkcxx where kpdName = :p and syfs <> 0 and lyfs>=syfs and "
                                        "fphmq<=:n and fphmz>=:n and fpdm =:code")))
        throw EDatabaseError(DatabaseReason(d->find.lastError()));
    // The cap compares as numbers against the roll that holds the number: "100000000" must
    // not pass a roll that ends at 99999999.
    if (!d->move.prepare(QStringLiteral("update  fpkcxx set dqhm=case when length(:next) > length(fphmz) or "
                                        "(length(:next) = length(fphmz) and :next > fphmz) then fphmz else :next end,"
                                        "syfs=syfs-1 where rowid=:roll")))
        throw EDatabaseError(DatabaseReason(d->move.lastError()));
}

TInvoiceAdvance::~TInvoiceAdvance() = default;

int TInvoiceAdvance::Advance(const QString& number, const QString& code)
{
    // next is what IncInvoiceNo gives for number with step 1, and it is bound unchanged for every
    // roll moved.
    const QString next = IncInvoiceNo(number, 1);
    // Opens the next roll when no opened one has copies left; failing, it changes nothing here.
    try {
        TCurFPInfo current;
        // The found roll is discarded; only the side effect of opening one matters, and errors are
        // swallowed so the move below still runs.
        CurrentRoll(d->rolls, current);
    } catch (const ETallyraError&) {
    }
    QSqlQuery& find = d->find;
    find.bindValue(QStringLiteral(":p"), CorpInfo.kpdName);
    find.bindValue(QStringLiteral(":n"), number);
    find.bindValue(QStringLiteral(":code"), code);
    if (!find.exec())
        throw EDatabaseError(DatabaseReason(find.lastError()));
    // Row ids are collected and find is finished before any update runs, so its cursor is closed
    // while rows change; two ids fit inline and more spill to the heap.
    QVarLengthArray<qint64, 2> rolls;
    while (FetchNext(find))
        rolls.append(find.value(0).toLongLong());
    find.finish();
    QSqlQuery& move = d->move;
    int moved = 0;
    for (const qint64 roll : rolls) {
        // With fphmz "00012400", next "00012346" has equal length and sorts lower, so dqhm becomes
        // "00012346"; syfs drops by one either way.
        move.bindValue(QStringLiteral(":next"), next);
        move.bindValue(QStringLiteral(":roll"), roll);
        if (!move.exec())
            throw EDatabaseError(DatabaseReason(move.lastError()));
        // The result sums the rows each update changed, so 0 means no roll of that code held the
        // number.
        moved += move.numRowsAffected();
    }
    return moved;
}

// A temporary object prepares every statement for this one call; a run of numbers can keep one
// TInvoiceAdvance and call Advance for each.
int AdvanceInvoiceNo(const QString& number, const QString& code) { return TInvoiceAdvance().Advance(number, code); }
