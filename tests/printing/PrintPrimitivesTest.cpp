// Printing rules on a printer with exact metrics, and every way a print job can fail.
#include "FakePrintDevice.h"
#include "FakePrintSystem.h"
#include "printing/PrintInvoice.h"
#include "printing/PrintPrimitives.h"
#include "printing/TPrintTemplate.h"

#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Fake metrics at 10 pt: average character 20 px, height 40 px; at 9 pt: 18 px.
struct TLine {
    QString text;
    // Pixel position where the text was drawn and the point size in use, copied from the fake
    // device's record.
    int x, y, points;
};
// Copies the fake device's drawn records into plain values a test can index; the device keeps
// appending, so tests clear d.drawn before a fresh batch.
std::vector<TLine> Lines(const TFakePrintDevice& d)
{
    std::vector<TLine> lines;
    for (const auto& t : d.drawn)
        lines.push_back({t.text, t.x, t.y, t.points});
    return lines;
}

// Sets the PDF output variable for one scope and unsets it on destruction, so a failed ASSERT
// inside the scope still leaves the variable unset for what follows.
class TPdfVariable {
public:
    explicit TPdfVariable(const QString& file) { qputenv(kPrintPdfVariable, file.toUtf8()); }
    ~TPdfVariable() { qunsetenv(kPrintPdfVariable); }
};

// Builds a 241 x 178 mm template of three 10-pt items; Count() already includes the item just
// added, so they sit at x = 10, 20 and 30 mm, all at y = 20 mm. Only the first and third get
// values.
TPrintTemplate ThreeItems()
{
    TPrintTemplate t;
    t.PageWidth = 241;
    t.PageHeight = 178;
    for (const char* name : {"ghdw", "fdjhm", "ManageTaxID"}) {
        TPrintDateItem& item = t.Add();
        item.ItemName = QLatin1String(name);
        item.ItemDisName = QStringLiteral("名") + QLatin1String(name);
        item.ItemFontName = QStringLiteral("宋体");
        item.ItemFontSize = 10;
        item.ItemMaxLength = 60;
        item.ItemPosX = 10 * t.Count();
        item.ItemPosY = 20;
    }
    t.GetItem(0).Value = QStringLiteral("AB");
    t.GetItem(2).Value = QStringLiteral("144");
    return t;
}
}  // namespace

TEST(MmToPixels, RoundsTheWayThePrinterDriverDoes)
{
    EXPECT_EQ(MmToPixels(300, 10), 118);
    EXPECT_EQ(MmToPixels(600, 50), 1181);
    EXPECT_EQ(MmToPixels(300, -10), -118);
    EXPECT_EQ(MmToPixels(72, 25.4), 72);
    EXPECT_EQ(MmToPixels(1200, 0), 0);
}

TEST(PrintItemText, FitsByGbkBytesOrShrinksOnceAndWrapsBetweenCharacters)
{
    // No device is passed to the print functions, so constructing the fake is what makes them draw
    // on it.
    TFakePrintDevice d;
    // 10 mm at 300 dpi is 118 px; x gets two average characters, y loses the top margin.
    PrintItemText(QStringLiteral("WWW"), QStringLiteral("宋体"), 10, 10, 20, 10);
    // Six bytes exceed the 5 that 118 px holds at 20 px a byte, but 118 / 18 gives 6 at 9 pt, so
    // the text shrinks once and stays on one line.
    PrintItemText(QStringLiteral("ABCDEF"), QStringLiteral("宋体"), 10, 10, 20, 10);
    // Ten bytes exceed even a 9-pt line, so the shrunken text wraps into 6 and 4 bytes, the last
    // line on the base y of 216 and the first one line above it.
    PrintItemText(QStringLiteral("ABCDEFGHIJ"), QStringLiteral("宋体"), 10, 10, 20, 10);
    auto lines = Lines(d);
    // One line each for the first two texts and two for the wrapped one.
    ASSERT_EQ(lines.size(), 4u);
    // Three bytes fit although the measured text is wider: printed as it is.
    EXPECT_EQ(lines[0].text, QStringLiteral("WWW"));
    EXPECT_EQ(lines[0].points, 10);
    EXPECT_EQ(lines[0].x, 118 + 40);
    EXPECT_EQ(lines[0].y, 236 - 20);
    // Too long by bytes, fits at 9 pt: one line, one line height higher.
    EXPECT_EQ(lines[1].text, QStringLiteral("ABCDEF"));
    EXPECT_EQ(lines[1].points, 9);
    EXPECT_EQ(lines[1].y, 216 - 40);
    // 118 / 18 = 6 bytes a line, lines 40 px apart.
    EXPECT_EQ(lines[2].text, QStringLiteral("ABCDEF"));
    EXPECT_EQ(lines[2].y, 176);
    EXPECT_EQ(lines[3].text, QStringLiteral("GHIJ"));
    EXPECT_EQ(lines[3].y, 216);
    EXPECT_EQ(lines[3].points, 9);

    // 11 mm = 130 px: 7 bytes a line; Chinese lines carry 6 and never half a character.
    d.drawn.clear();
    PrintItemText(QStringLiteral("一二三四五六七八九十"), QStringLiteral("宋体"), 10, 10, 20, 11);
    lines = Lines(d);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, QStringLiteral("一二三"));
    EXPECT_EQ(lines[1].text, QStringLiteral("四五六"));
    EXPECT_EQ(lines[2].text, QStringLiteral("七八九"));
    EXPECT_EQ(lines[3].text, QStringLiteral("十"));
    // Four lines span exactly three 40-px line heights.
    EXPECT_EQ(lines[3].y - lines[0].y, 3 * 40);

    // Mixed: byte 7 starts "字", so the first line is the 6 bytes before it.
    d.drawn.clear();
    PrintItemText(QStringLiteral("AB中文字CDEFG"), QStringLiteral("宋体"), 10, 10, 20, 11);
    lines = Lines(d);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("AB中文"));
    EXPECT_EQ(lines[1].text, QStringLiteral("字CDEFG"));
}

TEST(PrintItemText, AFieldTooNarrowForACharacterPrintsOneLine)
{
    TFakePrintDevice d;
    // 2 mm is 23 px, one 18-px byte at 9 pt; a two-byte character never fits, so the text is
    // printed whole on one line.
    PrintItemText(QStringLiteral("中文"), QStringLiteral("宋体"), 10, 10, 20, 2);  // 1 byte a line
    // Zero and negative widths give no bytes a line at all and likewise print the text once,
    // unsplit.
    PrintItemText(QStringLiteral("长文本"), QStringLiteral("宋体"), 10, 10, 20, 0);
    PrintItemText(QStringLiteral("负"), QStringLiteral("宋体"), 10, 10, 20, -5);
    PrintItemText(QStringLiteral("ABC"), QStringLiteral("宋体"), 10, 10, 20, 2);
    const auto lines = Lines(d);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text, QStringLiteral("中文"));
    EXPECT_EQ(lines[1].text, QStringLiteral("长文本"));
    EXPECT_EQ(lines[2].text, QStringLiteral("负"));
    EXPECT_EQ(lines[3].text, QStringLiteral("A"));  // one ASCII byte still fits a line
    EXPECT_EQ(lines[4].text, QStringLiteral("B"));
    EXPECT_EQ(lines[5].text, QStringLiteral("C"));
}

TEST(PrintTextAt, PullsTextBackInsideTheRightAndBottomEdgesOnly)
{
    TFakePrintDevice d;
    // PrintTextAt measures with the font set last; at 10 pt "ABCD" measures 4 x 20 = 80 by 40 px.
    d.SetFont(QString(), 10);
    // Ending at 2870 it would cross the right edge at 2800, so x becomes 2720; y likewise becomes
    // 2000 - 40.
    PrintTextAt(2790, 1990, QStringLiteral("ABCD"));  // 80 x 40
    // Off the left and top edges nothing is moved.
    PrintTextAt(-30, -5, QStringLiteral("ABCD"));
    ASSERT_EQ(d.drawn.size(), 2u);
    EXPECT_EQ(d.drawn[0].x, 2800 - 80);
    EXPECT_EQ(d.drawn[0].y, 2000 - 40);
    EXPECT_EQ(d.drawn[1].x, -30);
    EXPECT_EQ(d.drawn[1].y, -5);
}

TEST(PrintFramedText, DrawsAThickFrameTwoCharactersLeftAndNeverWraps)
{
    TFakePrintDevice d;
    PrintFramedText(QStringLiteral("14401060000144010600001440"), QStringLiteral("宋体"), 10, 100, 20, 5);
    ASSERT_EQ(d.drawn.size(), 1u);
    // x is 100 mm = 1181 px less two 20-px characters; tw is all 26 characters, 520 px, far beyond
    // the 59 px of the 5-mm field, yet the text keeps 10 pt and one line.
    const int x = 1181 - 40, y = 236 - 20, tw = 26 * 20;
    EXPECT_EQ(d.drawn[0].x, x);
    EXPECT_EQ(d.drawn[0].y, y);
    EXPECT_EQ(d.drawn[0].points, 10);
    // The frame adds 10 px left and right and 1 px above and below the measured text box, drawn
    // with an 8-px pen.
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_EQ(d.rects[0].x1, x - 10);
    EXPECT_EQ(d.rects[0].y1, y - 1);
    EXPECT_EQ(d.rects[0].x2, x + tw + 10);
    EXPECT_EQ(d.rects[0].y2, y + 40 + 1);
    EXPECT_EQ(d.rects[0].pen, 8);
}

TEST(PrintInvoice, PrintsValuedItemsAtTheOffsetsAndTheTestPagePrintsEveryName)
{
    TFakePrintDevice d;
    TPrintTemplate t = ThreeItems();
    t.PrintWay = QStringLiteral("1");
    QString error;
    // Offsets of 2 and -3 mm are added to each item position before conversion, so the first item
    // at (10, 20) mm prints from (12, 17) mm.
    ASSERT_TRUE(PrintInvoice(t, 2, -3, &error)) << qPrintable(error);
    EXPECT_EQ(d.paper, QSize(241, 178));
    // PrintWay "1" turns the sheet to landscape.
    EXPECT_EQ(d.orientation, QPageLayout::Landscape);
    EXPECT_EQ(d.begun, 1);
    EXPECT_EQ(d.ended, 1);
    ASSERT_EQ(d.drawn.size(), 2u) << "the item without a value prints nothing";
    EXPECT_EQ(d.drawn[0].text, QStringLiteral("AB"));
    EXPECT_EQ(d.drawn[0].x, MmToPixels(300, 12) + 40);
    EXPECT_EQ(d.drawn[0].y, MmToPixels(300, 17) - 20);
    EXPECT_EQ(d.drawn[1].text, QStringLiteral("144"));
    // The third item, ManageTaxID, is printed framed: its text starts two characters left of the
    // position, and it makes the one rectangle.
    EXPECT_EQ(d.drawn[1].x, MmToPixels(300, 32) - 40);
    ASSERT_EQ(d.rects.size(), 1u);

    d.drawn.clear();
    d.rects.clear();
    t.PrintWay = QStringLiteral("2");  // leaves the orientation as it was
    // Set to portrait beforehand so that any change made for PrintWay "2" would show.
    d.orientation = QPageLayout::Portrait;
    // The test page draws each display name, including that of the item with no value.
    ASSERT_TRUE(PrintTestPage(t, 0, 0, &error));
    EXPECT_EQ(d.orientation, QPageLayout::Portrait);
    ASSERT_EQ(d.drawn.size(), 3u);
    EXPECT_EQ(d.drawn[0].text, QStringLiteral("名ghdw"));
    EXPECT_EQ(d.drawn[1].text, QStringLiteral("名fdjhm"));
    EXPECT_EQ(d.drawn[2].text, QStringLiteral("名ManageTaxID"));
    // The framed item is still drawn framed on the test page.
    EXPECT_EQ(d.rects.size(), 1u);
}

TEST(PrintInvoice, EveryFailureIsReportedAndAStartedJobIsAborted)
{
    const TPrintTemplate t = ThreeItems();
    {
        TFakePrintDevice d;
        // BeginJob fails, so no field is drawn and the device's message becomes the error.
        d.failBegin = true;
        QString error;
        EXPECT_FALSE(PrintInvoice(t, 0, 0, &error));
        EXPECT_EQ(error, QStringLiteral("begin failed"));
        EXPECT_TRUE(d.drawn.empty());
    }
    {
        TFakePrintDevice d;
        d.failAfterDraws = 1;  // the printer reports an error after the first field
        QString error;
        EXPECT_FALSE(PrintTestPage(t, 0, 0, &error));
        EXPECT_EQ(error, QStringLiteral("paper jam"));
        // Drawing stops at the failed check after the first field; the job is aborted, not ended.
        EXPECT_EQ(d.drawn.size(), 1u);
        EXPECT_EQ(d.aborted, 1);
        EXPECT_EQ(d.ended, 0);
    }
    {
        TFakePrintDevice d;
        // An exception from a draw call becomes a false result carrying its message, and the
        // started job is aborted.
        d.throwAtDraw = 1;
        QString error;
        EXPECT_FALSE(PrintInvoice(t, 0, 0, &error));
        EXPECT_EQ(error, QStringLiteral("device lost"));
        EXPECT_EQ(d.aborted, 1);
        EXPECT_EQ(d.ended, 0);
    }
    {
        TFakePrintDevice d;
        d.failEnd = true;
        // The error pointer may be left out; a failure at the end of the job still returns false.
        EXPECT_FALSE(PrintInvoice(t, 0, 0));
    }
}

TEST(QtPrintDevice, NoPrinterUnwritablePdfAndAbortAreFailures)
{
    const TPrintTemplate t = ThreeItems();
    auto system = std::make_shared<TFakePrintSystem>();
    // An empty status gives the fake system no printer.
    system->status = {};
    TQtPrintDevice device(system);
    TPrintDevice* previous = SetPrintDevice(&device);
    // Without the PDF variable output goes to the system printer, and there is none.
    qunsetenv(kPrintPdfVariable);
    QString error;
    EXPECT_FALSE(PrintInvoice(t, 0, 0, &error));
    EXPECT_EQ(error, QStringLiteral("没有安装打印机！"));
    // With no printer the page size cannot be read, and the call throws instead of returning a
    // size.
    EXPECT_THROW(GetPrinterPageSize(), EPrintError);

    {
        // With the variable set, output goes to that PDF file; a path in a missing folder fails,
        // and the message names the path.
        TPdfVariable pdf(QStringLiteral("/nonexistent-folder/invoice.pdf"));
        EXPECT_FALSE(PrintInvoice(t, 0, 0, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/invoice.pdf"))) << qPrintable(error);
    }
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("invoice.pdf"));
        TPdfVariable pdf(file);
        ASSERT_TRUE(PrintInvoice(t, 0, 0, &error)) << qPrintable(error);
        EXPECT_GT(QFileInfo(file).size(), 0);
        // 241 x 178 mm at 1200 dpi; the PDF page is sized in whole points (0.2 mm).
        const QPoint page = GetPrinterPageSize();
        // 241 mm at 1200 dpi is 11385.8 px and 178 mm is 8409.4 px, each checked to within 10 px.
        EXPECT_NEAR(page.x(), 241 * 1200 / 25.4, 10);
        EXPECT_NEAR(page.y(), 178 * 1200 / 25.4, 10);
        // A job aborted half-way leaves no PDF that looks like a printed invoice.
        ASSERT_TRUE(device.BeginJob(&error));
        device.SetFont(QStringLiteral("宋体"), 10);
        device.DrawText(100, 100, QStringLiteral("半张"));
        // No error is reported after the draw, so the missing file below comes from the abort
        // alone.
        EXPECT_FALSE(device.Failed(&error));
        device.AbortJob();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // Puts back the device that was current before this test.
    SetPrintDevice(previous);
}

// QFontInfo reports the family actually matched, so each template font name, Chinese or Latin,
// must resolve to an installed font; the test holds only where those fonts are installed.
TEST(InstallFontSubstitutions, TheTemplateFontsResolveToInstalledChineseFonts)
{
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("SimSun"))).family(), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("楷体_GB2312"))).family(), QStringLiteral("AR PL UKai CN"));
}
