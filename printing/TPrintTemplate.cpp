/*
 * Holds an invoice print template in memory, stores it in two database tables and reads it back,
 * and checks it against the paper before printing. Items live in a deque in insertion order.
 * LoadFromDB fills a separate template and moves it in with AssignFrom only once every row has
 * converted. SaveToDB rewrites both tables inside one transaction, with the template number fixed
 * at 1. The range checks share Sheets, which gives the sheet sizes an item may lie on, and
 * ItemOffPage, which tests one item against them; TemplateRangeError checks the page size before
 * it builds those sheets.
 */
#include "TPrintTemplate.h"

#include "core/Errors.h"
#include "core/TADODB.h"

#include <QSize>
#include <QSqlError>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

// A deque never moves its elements when one is added at the end, so references returned by earlier
// Add calls stay valid.
TPrintDateItem& TPrintTemplate::Add()
{
    m_items.emplace_back();
    return m_items.back();
}

TPrintDateItem& TPrintTemplate::GetItem(int index)
{
    // The check is done in int before the cast, so a negative index raises rather than wrapping to
    // a huge size_t.
    if (index < 0 || index >= Count())
        throw std::out_of_range("list index out of bounds (" + std::to_string(index) + ")");
    return m_items[static_cast<size_t>(index)];
}

// Shares the bounds check of the non-const overload; the result is handed back as a const
// reference.
const TPrintDateItem& TPrintTemplate::GetItem(int index) const { return const_cast<TPrintTemplate*>(this)->GetItem(index); }

int TPrintTemplate::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)].ItemName == name)
            return i;
    return -1;
}

QString TPrintTemplate::GetValueString() const
{
    QString result;
    // Example: the values "A", Null, "B" give "A", then "A^", then "A^^B": the Null's own "^" plus
    // the separator before "B". A first value whose text is empty leaves result empty, so the next
    // value is written without a separator.
    for (const TPrintDateItem& item : m_items) {
        if (item.Value.isNull()) {
            result += u'^';
            continue;
        }
        const QString text = item.Value.toString();
        if (result.isEmpty())
            result = text;
        else
            result += u'^' + text;
    }
    return result;
}

void TPrintTemplate::ClearValues()
{
    // Only the values are reset; names, positions and fonts stay, so the same layout can be filled
    // again.
    for (TPrintDateItem& item : m_items)
        item.Value = QVariant();
}

// Takes the header fields as well as the items, so a successful load replaces the whole template;
// in LoadFromDB, other is a local that ends right after.
void TPrintTemplate::AssignFrom(TPrintTemplate&& other)
{
    TmpDesc = std::move(other.TmpDesc);
    TmpIsDefault = std::move(other.TmpIsDefault);
    PageWidth = other.PageWidth;
    PageHeight = other.PageHeight;
    TmpDetail = std::move(other.TmpDetail);
    PrintWay = std::move(other.PrintWay);
    m_items = std::move(other.m_items);
}

namespace {
// A stored value that must be present: Null is a conversion error, as is a number column
// holding anything but a whole number in range.
QString RequiredText(const QVariant& v, const char* column)
{
    // A NULL column raises instead of turning into an empty string, so LoadFromDB rejects the
    // whole template.
    if (v.isNull())
        throw EConvertError(QStringLiteral("%1 is null").arg(QLatin1String(column)));
    return v.toString();
}

qint32 RequiredInt(const QVariant& v, const char* column)
{
    bool ok = false;
    // A Null leaves ok false and so raises like a value toLongLong cannot read; reading 64 bits
    // first means a number beyond qint32 is refused rather than cut down.
    const qlonglong n = v.isNull() ? 0 : v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw EConvertError(QStringLiteral("%1 is not a whole number").arg(QLatin1String(column)));
    return static_cast<qint32>(n);
}
}  // namespace

bool TPrintTemplate::LoadFromDB(TADODB& db)
{
    // The items are cleared before anything is read, so every false return, including a missing
    // default row, leaves the template without items but with its old header.
    Clear();
    // Connect sits outside the try, so whatever it raises reaches the caller instead of becoming a
    // false return.
    db.Connect();
    try {
        // Read into a template of its own so that a failure never leaves a half template.
        TPrintTemplate read;
        // Only a row with TmpIsDefault "1" is read; of several such rows, the one with the lowest
        // rowid is taken.
        QSqlQuery head = db.Run(QStringLiteral("select TmpNO, TmpDesc, TmpDetail, TmpIsDefault, PageWidth, PageHeight, PrintWay "
                                               "from PrintTemplate where TmpIsDefault = :def order by rowid limit 1"),
                                {{QStringLiteral("def"), QStringLiteral("1")}});
        if (!head.next())
            return false;
        // TmpNO only links the items to this header; it is not kept in the template, and SaveToDB
        // always writes 1.
        const qint32 tmpNo = RequiredInt(head.value(0), "TmpNO");
        read.TmpDesc = RequiredText(head.value(1), "TmpDesc");
        read.TmpDetail = RequiredText(head.value(2), "TmpDetail");
        read.TmpIsDefault = RequiredText(head.value(3), "TmpIsDefault");
        read.PageWidth = RequiredInt(head.value(4), "PageWidth");
        read.PageHeight = RequiredInt(head.value(5), "PageHeight");
        read.PrintWay = RequiredText(head.value(6), "PrintWay");
        // finish releases the header query before the item query runs on the same connection.
        head.finish();

        // The rows come back in the order SaveToDB wrote them.
        QSqlQuery items =
            db.Run(QStringLiteral("select ItemName, ItemMaxLength, ItemFontName, ItemFontSize, ItemNewLine, ItemPosX, "
                                  "ItemPosY, ItemDisName from PrintTemplateItem where TmpNO = :no order by ItemNo, rowid"),
                   {{QStringLiteral("no"), tmpNo}});
        while (items.next()) {
            TPrintDateItem& item = read.Add();
            item.ItemName = RequiredText(items.value(0), "ItemName");
            item.ItemMaxLength = RequiredInt(items.value(1), "ItemMaxLength");
            item.ItemFontName = RequiredText(items.value(2), "ItemFontName");
            item.ItemFontSize = RequiredInt(items.value(3), "ItemFontSize");
            item.ItemNewLine = RequiredInt(items.value(4), "ItemNewLine");
            item.ItemPosX = RequiredInt(items.value(5), "ItemPosX");
            item.ItemPosY = RequiredInt(items.value(6), "ItemPosY");
            item.ItemDisName = items.value(7).toString();  // Null reads as an empty name
        }
        // next also returns false on an error, so the error is checked after the loop; without
        // this check a failed read would pass as a short item list.
        if (items.lastError().isValid())
            throw EDatabaseError(DatabaseReason(items.lastError()));
        // Reached only when every row converted; the header and the items are moved in together.
        AssignFrom(std::move(read));
        return true;
    } catch (const std::exception&) {
        // EConvertError from RequiredText and RequiredInt, and EDatabaseError from the item query,
        // all land here; the header keeps its old values.
        Clear();
        return false;
    }
}

bool TPrintTemplate::SaveToDB(TADODB& db, QString* error)
{
    // As in LoadFromDB, Connect is outside the try, so what it raises is not turned into a false
    // return.
    db.Connect();
    try {
        // A text that was never set is stored empty: a NULL would make the template unloadable.
        db.RunInTransaction([&] {
            // A delete that fails would leave the old rows beside the new ones.
            if (db.ExecSQL(QStringLiteral("delete from PrintTemplate")) < 0 ||
                db.ExecSQL(QStringLiteral("delete from PrintTemplateItem")) < 0)
                throw EDatabaseError(db.LastErrorText());
            // Fixed at 1 because both tables are emptied first, so the header and every item
            // always share the number that LoadFromDB joins them on.
            const int tmpNo = 1;
            if (db.ExecSQL(
                    QStringLiteral(
                        "insert into PrintTemplate(TmpNO, TmpDesc, TmpDetail, TmpIsDefault, PageWidth, PageHeight, PrintWay) "
                        "values(:no, :desc, :detail, :def, :w, :h, :way)"),
                    {{QStringLiteral("no"), tmpNo},
                     {QStringLiteral("desc"), TextParam(TmpDesc)},
                     {QStringLiteral("detail"), TextParam(TmpDetail)},
                     {QStringLiteral("def"), TextParam(TmpIsDefault)},
                     {QStringLiteral("w"), PageWidth},
                     {QStringLiteral("h"), PageHeight},
                     {QStringLiteral("way"), TextParam(PrintWay)}}) != 1)
                throw EDatabaseError(db.LastErrorText());
            // Pre-incremented, so items are numbered from 1 in deque order; LoadFromDB orders by
            // ItemNo and gets them back in the same order.
            int itemNo = 0;
            for (const TPrintDateItem& item : m_items) {
                if (db.ExecSQL(
                        QStringLiteral("insert into PrintTemplateItem(ItemNo, TmpNO, ItemName, ItemMaxLength, ItemFontName, "
                                       "ItemFontSize, ItemNewLine, ItemPosY, ItemPosX, ItemDisName) "
                                       "values(:itemNo, :no, :name, :len, :font, :size, :newLine, :y, :x, :disName)"),
                        {{QStringLiteral("itemNo"), ++itemNo},
                         {QStringLiteral("no"), tmpNo},
                         {QStringLiteral("name"), TextParam(item.ItemName)},
                         {QStringLiteral("len"), item.ItemMaxLength},
                         {QStringLiteral("font"), TextParam(item.ItemFontName)},
                         {QStringLiteral("size"), item.ItemFontSize},
                         {QStringLiteral("newLine"), item.ItemNewLine},
                         {QStringLiteral("y"), item.ItemPosY},
                         {QStringLiteral("x"), item.ItemPosX},
                         {QStringLiteral("disName"), TextParam(item.ItemDisName)}}) != 1)
                    throw EDatabaseError(db.LastErrorText());
            }
        });
        // Reached only when RunInTransaction returned after every statement succeeded.
        return true;
    } catch (const std::exception& e) {
        // Any exception from the deletes, the inserts or RunInTransaction ends up here, with its
        // what() text as the reason.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

namespace {
QString ItemLabel(const TPrintDateItem& item)
{
    // Falls back to the first 20 characters of the display name when the item has no name, so the
    // message still points at an item.
    return QStringLiteral("打印模板项目“%1”").arg(item.ItemName.isEmpty() ? item.ItemDisName.left(20) : item.ItemName);
}

QString OutOfRange(const QString& what, qint64 value, qint64 low, qint64 high, const char* unit)
{
    // Example: a page width of 4000 gives "打印模板的纸张宽度 4000 超出范围（0～3276 毫米）".
    return QStringLiteral("%1 %2 超出范围（%3～%4%5）").arg(what).arg(value).arg(low).arg(high).arg(QString::fromUtf8(unit));
}
}  // namespace

namespace {
// The sheets an item may lie on, in mm as printed: the page turned for landscape ("1") or as its
// size gives it ("0"); either way round where the template leaves the orientation to the
// printer; the largest paper where the template gives no size.
std::vector<QSize> Sheets(const TPrintTemplate& tpl)
{
    // A width or height of 0 or less gives one square sheet of kMaxPaperMm per side, so positions
    // are bounded only by the largest paper.
    if (tpl.PageWidth <= 0 || tpl.PageHeight <= 0)
        return {QSize(kMaxPaperMm, kMaxPaperMm)};
    const QSize upright(tpl.PageWidth, tpl.PageHeight);
    if (tpl.PrintWay == u"0")
        return {upright};
    if (tpl.PrintWay == u"1")
        return {upright.transposed()};
    // Example: a 210 by 297 template with PrintWay empty gives 210×297 and 297×210, and an item
    // passes when it lies on either of them.
    return {upright, upright.transposed()};
}

QString ItemOffPage(const TPrintTemplate& tpl, const std::vector<QSize>& sheets, const TPrintDateItem& item, int dx, int dy)
{
    // Summed in 64 bits, so a position near the qint32 limit plus an offset cannot overflow.
    const qint64 x = static_cast<qint64>(item.ItemPosX) + dx;
    const qint64 y = static_cast<qint64>(item.ItemPosY) + dy;
    int width = 0, height = 0;
    for (const QSize& sheet : sheets) {
        // The edges count as on the sheet: an x equal to the width passes.
        if (x >= 0 && x <= sheet.width() && y >= 0 && y <= sheet.height())
            return {};
        // The largest width and height over all sheets decide which axis to report; with one sheet
        // they are that sheet's own size.
        width = std::max(width, sheet.width());
        height = std::max(height, sheet.height());
    }
    auto axis = [&item](const char* name, qint64 position, int by, int side) {
        const QString what = ItemLabel(item) + QStringLiteral("的") + QString::fromUtf8(name);
        // Without an offset the message gives the plain range of the template's value; with an
        // offset it names the offset, since the stored value alone may be in range.
        if (by == 0)
            return OutOfRange(what, position, 0, side, " 毫米");
        return QStringLiteral("%1 %2 加上偏移 %3 后超出纸张（0～%4 毫米）").arg(what).arg(position).arg(by).arg(side);
    };
    if (x < 0 || x > width)
        return axis("横向位置", item.ItemPosX, dx, width);
    if (y < 0 || y > height)
        return axis("纵向位置", item.ItemPosY, dy, height);
    // Reached only with two sheets: x fits the wider sheet and y the taller one, yet no single
    // orientation holds both, as with an item at 250, 250 on 210 by 297 paper.
    return QStringLiteral("%1的位置（横向 %2、纵向 %3 毫米）不论纸张横放竖放都不在 %4×%5 毫米的纸张上")
        .arg(ItemLabel(item))
        .arg(x)
        .arg(y)
        .arg(tpl.PageWidth)
        .arg(tpl.PageHeight);
}
}  // namespace

QString ItemsOffPageError(const TPrintTemplate& tpl, int dx, int dy)
{
    const std::vector<QSize> sheets = Sheets(tpl);
    // Stops at the first item off the page, in item order.
    for (int i = 0; i < tpl.Count(); ++i)
        if (QString off = ItemOffPage(tpl, sheets, tpl.GetItem(i), dx, dy); !off.isEmpty())
            return off;
    return {};
}

QString TemplateRangeError(const TPrintTemplate& tpl, bool fontSizeRequired)
{
    // The page size is checked first, so Sheets is only built from sizes between 0 and
    // kMaxPaperMm; a 0 passes as a page without a given size.
    if (tpl.PageWidth < 0 || tpl.PageWidth > kMaxPaperMm)
        return OutOfRange(QStringLiteral("打印模板的纸张宽度"), tpl.PageWidth, 0, kMaxPaperMm, " 毫米");
    if (tpl.PageHeight < 0 || tpl.PageHeight > kMaxPaperMm)
        return OutOfRange(QStringLiteral("打印模板的纸张高度"), tpl.PageHeight, 0, kMaxPaperMm, " 毫米");
    const std::vector<QSize> sheets = Sheets(tpl);
    for (int i = 0; i < tpl.Count(); ++i) {
        const TPrintDateItem& item = tpl.GetItem(i);
        // Any nonzero size, negative ones too, is checked even when fontSizeRequired is false.
        if ((fontSizeRequired || item.ItemFontSize != 0) &&
            (item.ItemFontSize < kMinFontSize || item.ItemFontSize > kMaxFontSize))
            return OutOfRange(ItemLabel(item) + QStringLiteral("的字号"), item.ItemFontSize, kMinFontSize, kMaxFontSize, "");
        if (item.ItemMaxLength < 0 || item.ItemMaxLength > kMaxItemLength)
            return OutOfRange(ItemLabel(item) + QStringLiteral("的长度"), item.ItemMaxLength, 0, kMaxItemLength, " 毫米");
        // Checked with no offset: the template's own positions must lie on its sheet; offsets are
        // checked separately by ItemsOffPageError.
        if (QString off = ItemOffPage(tpl, sheets, item, 0, 0); !off.isEmpty())
            return off;
    }
    return {};
}
