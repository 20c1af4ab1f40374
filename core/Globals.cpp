#include "Globals.h"

#include "Common.h"
#include "DatabaseError.h"
#include "Errors.h"
#include "Schema.h"
#include "Settings.h"
#include "TADODB.h"
#include "TLog.h"
#include "TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <chrono>
#include <optional>
#include <sqlite3.h>
#include <utility>

QString AppPath;
int PrtOffX = 0;
int PrtOffY = 0;
std::unique_ptr<TADODB> DataBase;
std::unique_ptr<TLog> SysLog;
std::shared_ptr<TPrintTemplate> PrintTpl;
TBaseInfo CorpInfo;
QStringList CarTypeList;
TModelList ModelList;
QString UserPassword;

namespace {
TPrintTemplateStore& Store()
{
    static TPrintTemplateStore store;
    return store;
}

QString& FolderOverride()
{
    static QString folder;
    return folder;
}
}  // namespace

void SetPrintTemplateStore(const TPrintTemplateStore& store) { Store() = store; }

namespace {
// A database that cannot take an index (read-only, full, damaged) still opens: the statements
// then only run slower. The log says which index is missing and why.
void CreateMissingIndexes()
{
    QSqlQuery q(DataBase->Connection());
    QStringList existing;
    if (q.exec(QStringLiteral("select name from sqlite_master where type='index'")))
        while (q.next())
            existing << q.value(0).toString();
    q.finish();
    // The indexes of resources/schema.sql: a database made before one of them was added gets it
    // at the next start.
    for (const auto& [name, statement] : CompiledSchema().indexes) {
        if (existing.contains(name, Qt::CaseInsensitive))
            continue;
        const bool created = q.exec(statement);
        const QString line = created ? QStringLiteral("创建索引%1").arg(name)
                                     : QStringLiteral("无法创建索引%1：%2").arg(name, DatabaseReason(q.lastError()));
        q.finish();
        WriteLogLine(line);
    }
}
}  // namespace

namespace {
TUpdateFileOps& UpdateFileOps()
{
    static TUpdateFileOps ops;
    return ops;
}

std::chrono::milliseconds& UpdateStatementLimit()
{
    static std::chrono::milliseconds limit = kUpdateStatementLimit;
    return limit;
}

// Stops a statement of update.sql that runs past its end: one that never ends would hold the
// start for ever, and every later start too, since the file is taken away only after its run.
struct TDeadline {
    std::chrono::steady_clock::time_point end;
    bool stopped = false;
};

int StopAtDeadline(void* deadline)
{
    auto* d = static_cast<TDeadline*>(deadline);
    d->stopped = std::chrono::steady_clock::now() >= d->end;
    return d->stopped ? 1 : 0;  // non-zero interrupts the statement
}

// The update file this run applied and could not take away, with the bytes it held.
struct TStuckUpdate {
    QString file;
    QByteArray bytes;
};
TStuckUpdate& StuckUpdate()
{
    static TStuckUpdate stuck;
    return stuck;
}

bool RemoveUpdateFile(const QString& file) { return UpdateFileOps().Remove ? UpdateFileOps().Remove(file) : QFile::remove(file); }

bool RenameUpdateFile(const QString& from, const QString& to)
{
    return UpdateFileOps().Rename ? UpdateFileOps().Rename(from, to) : QFile::rename(from, to);
}

std::optional<QString> StrictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
}  // namespace

TUpdateFileOps SetUpdateFileOps(const TUpdateFileOps& ops)
{
    const TUpdateFileOps previous = UpdateFileOps();
    UpdateFileOps() = ops;
    return previous;
}

std::chrono::milliseconds SetUpdateStatementLimit(std::chrono::milliseconds limit)
{
    return std::exchange(UpdateStatementLimit(), limit);
}

void SetProgramFolder(const QString& folder) { FolderOverride() = folder; }

QString ProgramFolder()
{
    QString folder = FolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : FolderOverride();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool InitGlobals()
{
    bool result = true;
    StuckUpdate() = {};  // a new start runs what the last one could not take away
    AppPath = ProgramFolder();
    PrtOffX = ReadIniInteger(QStringLiteral("Print"), QStringLiteral("prtOffX"), 0);
    PrtOffY = ReadIniInteger(QStringLiteral("Print"), QStringLiteral("prtOffY"), 0);
    CarTypeList.clear();
    ModelList.clear();
    const QString dbFile = AppPath + QString::fromLatin1(kDatabaseFile);
    DataBase = std::make_unique<TADODB>(dbFile, QString(), QString(), QStringLiteral("418.2075396"));

    const QString logFolder = AppPath + QStringLiteral("log/");
    if (!QFileInfo(logFolder).isDir())
        throw EStartupError(QStringLiteral("日志文件夹不存在：%1").arg(QDir::toNativeSeparators(logFolder)));
    try {
        SysLog = std::make_unique<TLog>(logFolder);
    } catch (const EInOutError& e) {
        throw EStartupError(QStringLiteral("日志文件夹不可写：%1\n%2").arg(QDir::toNativeSeparators(logFolder), e.Text()));
    }

    if (Store().Create)
        PrintTpl = Store().Create();

    // Running on without a database would let the clerk work with nothing stored. A file that
    // is there and was refused is named in the log too.
    if (!DataBase->Connect()) {
        const QString failure = DataBase->ConnectFailure();
        if (QFileInfo(dbFile).isFile())
            WriteLogLine(QString(failure).replace(u'\n', QStringLiteral("，")));
        throw EStartupError(failure);
    }
    CreateMissingIndexes();

    if (QFileInfo::exists(AppPath + QStringLiteral("update.sql")))
        ApplyUpdateSQL();
    if (QFileInfo::exists(AppPath + QStringLiteral("PrintTemplate.xml")))
        ImportTemplateXML();
    if (PrintTpl && Store().LoadFromDB)
        Store().LoadFromDB(*PrintTpl, *DataBase);
    LoadPassword(UserPassword);

    LoadBaseInfo(*DataBase, CorpInfo);
    try {
        LoadCarTypes(*DataBase, CarTypeList);
        LoadModels(*DataBase, ModelList);
    } catch (const ETallyraError&) {
        result = false;
    }
    return result;
}

bool ApplyUpdateSQL()
{
    const QString fileName = AppPath + QStringLiteral("update.sql");
    if (!QFileInfo::exists(fileName))
        return false;
    // Without a connection every line would fail and be lost: keep the file for the next start.
    if (!DataBase || !DataBase->Connected())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("无法读取 %1：%2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    // Applied once in this run already and stuck where it is: its statements may not be
    // idempotent, so it waits for the next start.
    if (StuckUpdate().file == fileName && StuckUpdate().bytes == bytes)
        return false;
    bool stopped = false;
    {
        QSqlQuery q(DataBase->Connection());
        auto* handle = static_cast<sqlite3*>(DataBase->Handle());
        TDeadline deadline;
        sqlite3_progress_handler(handle, 10000, StopAtDeadline, &deadline);
        const auto removeHandler = qScopeGuard([handle] { sqlite3_progress_handler(handle, 0, nullptr, nullptr); });
        int number = 0;
        for (const QByteArray& bytesOfLine : bytes.split('\n')) {
            ++number;
            // Such files also come from the old program in its code page: a line that is not
            // UTF-8 is read as GBK, and one that is neither is not run rather than run garbled.
            QString line;
            if (const std::optional<QString> utf8 = StrictUtf8(bytesOfLine)) {
                line = *utf8;
            } else if (const std::optional<QString> gbk = FromGbk(bytesOfLine)) {
                line = *gbk;
            } else {
                WriteLogLine(QStringLiteral("update.sql 第%1行既不是 UTF-8 也不是 GBK 文本，未执行").arg(number));
                continue;
            }
            const QString statement = TrimBlanks(line);
            if (statement.isEmpty())
                continue;
            q.finish();
            deadline = {std::chrono::steady_clock::now() + UpdateStatementLimit()};
            q.exec(statement);  // a failing line is skipped; the next one runs
            if (deadline.stopped) {
                stopped = true;
                WriteLogLine(QStringLiteral("update.sql 第%1行运行超过%2秒，已停止")
                                 .arg(number)
                                 .arg(std::chrono::duration<double>(UpdateStatementLimit()).count()));
            }
        }
        q.finish();
    }
    // A "begin" without its end would hold every later write of the session in a transaction
    // that the next issue cannot start and the exit rolls back.
    if (DataBase->InTransaction()) {
        try {
            DataBase->RollbackTrans();
        } catch (const ETallyraError&) {
        }
        WriteLogLine(QStringLiteral("update.sql 留下未结束的事务，已回滚"));
    }
    // A file that stays would be run again at the next start: where it cannot be deleted it is
    // renamed out of the way, and where it cannot be renamed either the log says so. One with a
    // stopped line is renamed first, kept for whoever wrote it.
    const QString done = fileName + QStringLiteral(".done");
    const auto setAside = [&] {
        RemoveUpdateFile(done);
        return RenameUpdateFile(fileName, done);
    };
    const bool gone = stopped ? setAside() || RemoveUpdateFile(fileName) : RemoveUpdateFile(fileName) || setAside();
    if (!gone) {
        StuckUpdate() = {fileName, bytes};
        WriteLogLine(
            QStringLiteral("update.sql 已执行，但既不能删除也不能改名为 update.sql.done，"
                           "下次启动时将再次执行"));
    }
    return true;
}

bool ImportTemplateXML()
{
    const QString fileName = AppPath + QStringLiteral("PrintTemplate.xml");
    if (!QFileInfo::exists(fileName))
        return false;
    if (!PrintTpl || !Store().LoadFromXML || !Store().SaveToDB || !DataBase)
        return false;
    // A refused file stays for the next start, and the log says why; the template in the
    // database is used meanwhile.
    QString why;
    if (!Store().LoadFromXML(*PrintTpl, fileName, &why)) {
        WriteLogLine(QStringLiteral("PrintTemplate.xml 未导入：") + why);
        return false;
    }
    if (!Store().SaveToDB(*PrintTpl, *DataBase, &why)) {
        WriteLogLine(QStringLiteral("PrintTemplate.xml 未导入：无法保存到数据库：") + why);
        return false;
    }
    QFile::remove(fileName);
    return true;
}

void FreeGlobals()
{
    if (DataBase) {
        DataBase->Close();
        DataBase.reset();
    }
    SysLog.reset();
    PrintTpl.reset();
    CarTypeList.clear();
    ModelList.clear();
}
