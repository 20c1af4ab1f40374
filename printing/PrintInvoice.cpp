/*
 * Prints a print template as one page on the installed print device and converts each item's
 * millimetre position into device pixels. PrintJob first validates the template and the offsets,
 * then sets paper and orientation, begins the job and draws each item. ManageTaxID is drawn framed
 * and every other item as text wrapped to its field. The device is checked for failure after each
 * item and the job ends or is aborted. The file also installs the template store callbacks and
 * substitutes Linux fonts for the Chinese Windows font names the templates use.
 */
#include "PrintInvoice.h"

#include "PrintDevice.h"
#include "PrintPrimitives.h"
#include "TPrintTemplate.h"

#include "core/Globals.h"
#include "core/TextCodec.h"

#include <QFont>
#include <algorithm>
#include <cmath>

int MmToPixels(int dpi, double mm)
{
    // Rounded first to four decimals of a pixel, then to a whole pixel: 600 dpi and 10 mm give
    // 2362204.72..., which becomes 2362205, then 236.2205, then 236.
    const long double exact = static_cast<long double>(dpi) * static_cast<long double>(mm) * 10000.0L / 25.4L;
    // nearbyint rounds in the current mode: to nearest, ties to even.
    const long double fourDecimals = std::nearbyintl(exact) / 10000.0L;
    return static_cast<int>(std::nearbyintl(fourDecimals));
}

// Thin pass-throughs to whatever device PrintDevice() currently returns.
int GetPrinterCharWidth() { return PrintDevice().AverageCharWidth(); }
int GetPrinterOffsetY() { return PrintDevice().OffsetY(); }
int GetPrinterDpiX() { return PrintDevice().DpiX(); }
int GetPrinterDpiY() { return PrintDevice().DpiY(); }
QPoint GetPrinterPageSize() { return PrintDevice().PageSize(); }

void SetPaperSize(int widthMm, int heightMm) { PrintDevice().SetPaperSize(widthMm, heightMm); }

void SetPrintOrientation(const QString& printWay)
{
    // Any value other than "0" or "1" leaves the device's current orientation as it is.
    if (printWay == u"0")
        PrintDevice().SetOrientation(QPageLayout::Portrait);
    else if (printWay == u"1")
        PrintDevice().SetOrientation(QPageLayout::Landscape);
}

void PrintTextAt(int x, int y, const QString& text)
{
    TPrintDevice& device = PrintDevice();
    const QSize size = device.TextExtent(text);
    const QPoint page = device.PageSize();
    // The text is only pushed left or up, so that its extent ends at the page edge: a page 9000
    // wide and a text 500 wide at x 8800 give x 8500. A position that is too small stays as given.
    if (x + size.width() > page.x())
        x = page.x() - size.width();
    if (y + size.height() > page.y())
        y = page.y() - size.height();
    device.DrawText(x, y, text);
}

int CharsInBytes(const QString& text, int n)
{
    int bytes = 0;
    int taken = 0;
    while (taken < text.size()) {
        // A surrogate pair counts as one two-byte character and advances by two units, so it is
        // never split.
        const bool pair = text.at(taken).isHighSurrogate() && taken + 1 < text.size() && text.at(taken + 1).isLowSurrogate();
        // Below 0x80 a character costs one byte and every other one two, so "ab中c" with n 3 gives
        // 2, because 中 would bring the total to 4.
        const int width = text.at(taken).unicode() < 0x80 ? 1 : 2;
        if (bytes + width > n)
            break;
        bytes += width;
        taken += pair ? 2 : 1;
    }
    return taken;
}

void PrintItemText(const QString& text, const QString& fontName, int fontSize, double x, double y, double maxLength)
{
    TPrintDevice& device = PrintDevice();
    device.SetFont(fontName, fontSize);
    const int cw = device.AverageCharWidth();
    const int th = device.TextExtent(text).height();
    // The text starts two average character widths right of the item's x, and y is corrected by
    // the device's top margin.
    const int px = MmToPixels(device.DpiX(), x) + 2 * cw;
    int py = MmToPixels(device.DpiY(), y) - device.OffsetY();
    const int w = MmToPixels(device.DpiX(), maxLength);
    // The product is widened to 64 bits so that a long text cannot overflow int.
    if (static_cast<qint64>(GbkLength(text)) * cw <= w) {
        PrintTextAt(px, py, text);
        return;
    }
    // A text that does not fit is wrapped one point smaller; n is how many bytes of that font fit
    // into the field width.
    device.SetFont(fontName, fontSize - 1);
    const int cw2 = device.AverageCharWidth();
    const int n = cw2 > 0 ? w / cw2 : 0;  // bytes per line
    // Two halves of the original text height: with th 41 the first line moves up 40 pixels, and
    // each further line goes down th.
    py = py - th / 2 - th / 2;
    // Whether the rest is wider than the field is told by a piece of it just long enough,
    // never by the whole rest on every line: a long text costs its length, not its square.
    auto wider = [&device, w, n](const QStringView rest) {
        // With n 10, pieces of 11, 22, 44... units are measured until one is wider than the field
        // or covers the whole rest.
        for (qsizetype piece = std::max(n, 1) + 1;; piece *= 2) {
            if (piece >= rest.size())
                return device.TextExtent(rest.toString()).width() > w;
            if (device.TextExtent(rest.left(piece).toString()).width() > w)
                return true;
        }
    };
    const QStringView all(text);
    qsizetype at = 0;
    while (wider(all.mid(at))) {
        const QStringView rest = all.mid(at);
        // Each unit taken costs at least one byte, so at most n units are taken; the slice only
        // keeps CharsInBytes from walking the whole rest.
        const int take = CharsInBytes(rest.left(2 * static_cast<qsizetype>(std::max(n, 1)) + 2).toString(), n);
        if (take == 0)
            break;  // a field too narrow for one character: the rest goes on one line
        PrintTextAt(px, py, rest.left(take).toString());
        at += take;
        py += th;
    }
    // The last, fitting part of the text goes on the final line.
    PrintTextAt(px, py, all.mid(at).toString());
}

// The last parameter is ignored. The text starts two average widths left of x, and the frame
// stands 10 pixels clear horizontally and 1 pixel vertically, drawn with a pen 8 pixels wide.
void PrintFramedText(const QString& text, const QString& fontName, int fontSize, double x, double y, double)
{
    TPrintDevice& device = PrintDevice();
    device.SetFont(fontName, fontSize);
    const QSize size = device.TextExtent(text);
    const int px = MmToPixels(device.DpiX(), x) - 2 * device.AverageCharWidth();
    const int py = MmToPixels(device.DpiY(), y) - device.OffsetY();
    device.DrawRectangle(px - 10, py - 1, px + size.width() + 10, py + size.height() + 1, 8);
    PrintTextAt(px, py, text);
}

namespace {
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// One job of one page; testPage prints every item's display name instead of its value.
bool PrintJob(const TPrintTemplate& tpl, int offX, int offY, bool testPage, QString* error)
{
    TPrintDevice& device = PrintDevice();
    // started tells the catch whether an AbortJob is owed; it is cleared before AbortJob and
    // EndJob so that a job is never aborted a second time.
    bool started = false;
    if (const QString range = PrintRangeError(tpl, offX, offY); !range.isEmpty())
        return Fail(error, range);
    try {
        SetPaperSize(tpl.PageWidth, tpl.PageHeight);
        SetPrintOrientation(tpl.PrintWay);
        QString reason;
        if (!device.BeginJob(&reason))
            return Fail(error, reason);
        started = true;
        for (int i = 0; i < tpl.Count(); ++i) {
            const TPrintDateItem& item = tpl.GetItem(i);
            // A real print skips items without a value, while the test page prints every item's
            // name.
            if (!testPage && item.Value.isNull())
                continue;
            const QString text = testPage ? item.ItemDisName : item.Value.toString();
            const double x = static_cast<double>(item.ItemPosX) + offX;
            const double y = static_cast<double>(item.ItemPosY) + offY;
            if (item.ItemName == u"ManageTaxID")
                PrintFramedText(text, item.ItemFontName, item.ItemFontSize, x, y, item.ItemMaxLength);
            else
                PrintItemText(text, item.ItemFontName, item.ItemFontSize, x, y, item.ItemMaxLength);
            // Checked after every item, so a printer error stops the drawing at once and the job
            // is cancelled.
            if (device.Failed(&reason)) {
                started = false;
                device.AbortJob();
                return Fail(error, reason);
            }
        }
        started = false;
        if (!device.EndJob(&reason))
            return Fail(error, reason);
        return true;
    } catch (const std::exception& e) {
        if (started)
            device.AbortJob();
        return Fail(error, QString::fromUtf8(e.what()));
    }
}
}  // namespace

// Checks run in order: the template itself, then each offset, then the items moved by the offsets.
QString PrintRangeError(const TPrintTemplate& tpl, int offX, int offY)
{
    if (QString range = TemplateRangeError(tpl, true); !range.isEmpty())
        return range;
    // As the fine-tuning window allows them: up to the page's size either way.
    auto offset = [](const char* key, int value, int page) {
        // Offsets are in millimetres: with PageWidth 210, offX may be anything from -210 to 210,
        // and 250 is refused.
        if (value >= -page && value <= page)
            return QString();
        return QStringLiteral("Corvane.ini 中 [Print] %1=%2 超出范围（%3～%4 毫米），请在“打印调试”中重新设置")
            .arg(QLatin1String(key))
            .arg(value)
            .arg(-page)
            .arg(page);
    };
    if (QString x = offset("prtOffX", offX, tpl.PageWidth); !x.isEmpty())
        return x;
    if (QString y = offset("prtOffY", offY, tpl.PageHeight); !y.isEmpty())
        return y;
    return ItemsOffPageError(tpl, offX, offY);
}

bool PrintInvoice(const TPrintTemplate& tpl, int offX, int offY, QString* error)
{
    return PrintJob(tpl, offX, offY, false, error);
}

bool PrintTestPage(const TPrintTemplate& tpl, int offX, int offY, QString* error)
{
    return PrintJob(tpl, offX, offY, true, error);
}

void InstallPrintTemplateStore()
{
    // Each callback forwards to the TPrintTemplate method of the same name.
    TPrintTemplateStore store;
    store.Create = [] { return std::make_shared<TPrintTemplate>(); };
    store.LoadFromXML = [](TPrintTemplate& tpl, const QString& fileName, QString* error) {
        return tpl.LoadFromXML(fileName, error);
    };
    store.SaveToDB = [](TPrintTemplate& tpl, TADODB& db, QString* error) { return tpl.SaveToDB(db, error); };
    store.LoadFromDB = [](TPrintTemplate& tpl, TADODB& db) { return tpl.LoadFromDB(db); };
    SetPrintTemplateStore(store);
}

void InstallFontSubstitutions()
{
    const QStringList song{QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")};
    // Each name gets the list in order, so the first font of the list is tried before the second.
    for (const char* name : {"宋体", "SimSun", "新宋体", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), song);
    const QStringList kai{QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UMing CN")};
    for (const char* name : {"楷体_GB2312", "楷体", "KaiTi_GB2312", "KaiTi"})
        QFont::insertSubstitutions(QString::fromUtf8(name), kai);
}
