// Printing into a PDF and reading every word's position back with pdftotext.
#include "FakePrintSystem.h"
#include "PdfPrint.h"
#include "PdfWords.h"
#include "printing/PrintDevice.h"
#include "printing/PrintInvoice.h"
#include "printing/PrintPrimitives.h"
#include "printing/TPrintTemplate.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Positions read back from pdftotext must fall within half a millimetre of the computed place.
constexpr double kToleranceMm = 0.5;

// Metrics of a font on a 1200 dpi PDF printer, in millimetres: what the page must show.
struct TFontMm {
    // The first two fields are in millimetres, the last two in the printer's own pixels; the pixel
    // values feed the integer line-break and line-height arithmetic below.
    double averageChar;
    double height;
    int averagePx;
    int heightPx;
};
// Measures against a high-resolution PDF QPrinter, not the screen, so the metrics are those of the
// printer's resolution; for example, at 1200 dpi one pixel is 25.4 / 1200 ≈ 0.0212 mm.
TFontMm FontMm(const QString& face, int points)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QFont font(face);
    font.setPointSize(points);
    const QFontMetrics fm(font, &printer);
    const double mmPerPx = 25.4 / printer.resolution();
    return {fm.averageCharWidth() * mmPerPx, fm.height() * mmPerPx, fm.averageCharWidth(), fm.height()};
}

// Where an item's text starts: its position plus the offsets, two average characters
// further right (framed: further left).
QPointF ExpectedStart(const TPrintDateItem& item, int offX, int offY)
{
    const double cw = FontMm(item.ItemFontName, item.ItemFontSize).averageChar;
    // The framed ManageTaxID text starts two average characters to the left of its position; every
    // other item starts two to the right. With a 2 mm average character that is 4 mm either way.
    const double shift = item.ItemName == u"ManageTaxID" ? -2 * cw : 2 * cw;
    // Y gets only the offset, with no shift, and is compared with the top of the word box.
    return {item.ItemPosX + offX + shift, static_cast<double>(item.ItemPosY + offY)};
}

// With names set, each display name is checked, as on the test page; otherwise each value is
// checked. Values that are null or empty are skipped because nothing is printed for them.
void ExpectEveryItemAt(const TPdfPage& page, const TPrintTemplate& t, int offX, int offY, bool names)
{
    int checked = 0;
    for (int i = 0; i < t.Count(); ++i) {
        const TPrintDateItem& item = t.GetItem(i);
        const QString text = names ? item.ItemDisName : item.Value.toString();
        if (!names && (item.Value.isNull() || text.isEmpty()))
            continue;
        const auto found = FindWords(page, text);
        // Each text must appear exactly once, or its position could not be told apart.
        ASSERT_EQ(found.size(), 1u) << qPrintable(item.ItemName) << " " << qPrintable(text);
        const QPointF want = ExpectedStart(item, offX, offY);
        EXPECT_NEAR(found[0].box.left(), want.x(), kToleranceMm) << qPrintable(item.ItemName);
        EXPECT_NEAR(found[0].box.top(), want.y(), kToleranceMm) << qPrintable(item.ItemName);
        ++checked;
    }
    // Fails the check if every item was skipped, so it cannot pass with nothing compared.
    EXPECT_GT(checked, 0);
}
}  // namespace

TEST(PrintPdf, AFilledInvoiceHasEveryValueAtItsPositionPlusTheOffsets)
{
    TPrintTemplate t = DefaultTemplate();
    FillInvoice(t);
    // To a printer the print system gets the same page as the PDF, from the paper's edge.
    for (const bool toPrinter : {false, true}) {
        SCOPED_TRACE(toPrinter ? "printer" : "PDF");
        TPdfPrint pdf;
        // A fake printer exists only on the printer pass. Its print system records the job, whose
        // PDF bytes are then written into the PDF file so that both passes are read the same way.
        const auto printer = toPrinter ? std::make_unique<TFakePrinter>() : nullptr;
        QString error;
        ASSERT_TRUE(PrintInvoice(t, 3, -2, &error)) << qPrintable(error);
        if (toPrinter) {
            ASSERT_EQ(printer->system->jobs.size(), 1u);
            const TFakePrintSystem::TJob& job = printer->system->jobs[0];
            EXPECT_EQ(job.layout.pageSize().size(QPageSize::Millimeter), QSizeF(241, 178));
            EXPECT_EQ(job.layout.orientation(), QPageLayout::Portrait);
            // The job's spool file must already be removed once printing returns.
            EXPECT_FALSE(QFile::exists(job.file)) << "the spool file is gone";
            QFile file(pdf.File());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(job.pdf) == job.pdf.size());
        }
        const auto pages = ReadPdfWords(pdf.File());
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].size.width(), 241, 0.2);
        EXPECT_NEAR(pages[0].size.height(), 178, 0.2);
        ExpectEveryItemAt(pages[0], t, 3, -2, false);
        // The engine number "无" is not printed, nor any display name.
        EXPECT_TRUE(FindWords(pages[0], QStringLiteral("无")).empty());
        EXPECT_TRUE(FindWords(pages[0], QStringLiteral("购货单位")).empty());
        // The exact word count allows nothing on the page beyond the filled values.
        EXPECT_EQ(pages[0].words.size(), 29u);
    }
}

TEST(PrintPdf, LandscapeTurnsTheSheetAndAnUnsetWayKeepsIt)
{
    TPrintTemplate t = DefaultTemplate();
    FillInvoice(t);
    // The sheet is stored upright with PrintWay "1"; the page read back must still be 241 mm wide,
    // that is, turned.
    t.PageWidth = 178;
    t.PageHeight = 241;
    t.PrintWay = QStringLiteral("1");
    TPdfPrint pdf;
    QString error;
    ASSERT_TRUE(PrintInvoice(t, -4, 5, &error)) << qPrintable(error);
    auto pages = ReadPdfWords(pdf.File());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].size.width(), 241, 0.2);
    EXPECT_NEAR(pages[0].size.height(), 178, 0.2);
    ExpectEveryItemAt(pages[0], t, -4, 5, false);

    // With no way set, the page keeps the landscape orientation of the previous job, so its width
    // stays 241.
    t.PrintWay = QString();  // the printer stays as the last job left it
    ASSERT_TRUE(PrintInvoice(t, 0, 0, &error));
    pages = ReadPdfWords(pdf.File());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].size.width(), 241, 0.2);
    // Upright the sheet is 178 mm wide: the items right of that moved onto it.
    t.PrintWay = QStringLiteral("0");
    for (int i = 0; i < t.Count(); ++i)
        t.GetItem(i).ItemPosX = std::min(t.GetItem(i).ItemPosX, 150);
    ASSERT_TRUE(PrintInvoice(t, 0, 0, &error)) << qPrintable(error);
    pages = ReadPdfWords(pdf.File());
    EXPECT_NEAR(pages[0].size.width(), 178, 0.2);
}

TEST(PrintPdf, ALongValueShrinksOneSizeAndWrapsLineByLine)
{
    TPrintTemplate t = DefaultTemplate();
    TPrintDateItem& item = t.GetItem(t.IndexOfName(QStringLiteral("ghdw")));
    item.ItemMaxLength = 40;
    const QString lines[] = {QStringLiteral("一二三四五六七八九十甲乙"), QStringLiteral("丙丁戊己庚辛壬癸子丑寅卯"),
                             QStringLiteral("辰巳午未申酉戌亥")};
    item.Value = lines[0] + lines[1] + lines[2];
    TPrintDateItem& fits = t.GetItem(t.IndexOfName(QStringLiteral("saleName")));
    fits.Value = QStringLiteral("汽车销售");

    // What the rule gives here: 40 mm hold 25 bytes of 9-pt average characters, so every
    // full line takes twelve characters (24 bytes) and never half of the next one.
    const TFontMm at10 = FontMm(QStringLiteral("宋体"), 10);
    const TFontMm at9 = FontMm(QStringLiteral("宋体"), 9);
    // A CJK character counts two bytes. Twelve characters need 24 of the 25 bytes, and a
    // thirteenth would need 26, so the 32 characters split 12, 12 and 8.
    ASSERT_EQ(MmToPixels(1200, 40) / at9.averagePx, 25);

    TPdfPrint pdf;
    ASSERT_TRUE(PrintInvoice(t, 0, 0));
    const auto pages = ReadPdfWords(pdf.File());
    ASSERT_EQ(pages.size(), 1u);
    // The wrapped block starts one 10-pt line height above the item's Y, rounded down to an even
    // pixel count. If heightPx were 55, the shift would be 54 px ≈ 1.143 mm.
    const double firstTop = item.ItemPosY - 2 * (at10.heightPx / 2) * 25.4 / 1200;
    for (int k = 0; k < 3; ++k) {
        const auto found = FindWords(pages[0], lines[k]);
        ASSERT_EQ(found.size(), 1u) << k;
        // The indent keeps the item's own 10-pt average character although the text shrank to 9
        // pt.
        EXPECT_NEAR(found[0].box.left(), item.ItemPosX + 2 * at10.averageChar, kToleranceMm) << k;
        EXPECT_NEAR(found[0].box.top(), firstTop + k * at10.height, kToleranceMm) << k;
        // The smaller size: twelve characters take twelve 9-pt ems.
        if (k < 2) {
            // Only the two full lines are measured, each twelve characters of two 9-pt average
            // characters.
            EXPECT_NEAR(found[0].box.width(), 12 * 2 * at9.averageChar, 0.5) << k;
        }
    }
    const auto single = FindWords(pages[0], fits.Value.toString());
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0].box.width(), 4 * 2 * at10.averageChar, 0.3) << "a fitting value keeps its size";
    // A value that fits prints on one line at the item's Y, with no upward shift.
    EXPECT_NEAR(single[0].box.top(), fits.ItemPosY, kToleranceMm);
}

TEST(PrintPdf, TheTaxOfficeCodeIsFramed)
{
    TPrintTemplate t = DefaultTemplate();
    FillInvoice(t);
    TPdfPrint pdf;
    ASSERT_TRUE(PrintInvoice(t, 0, 0));
    const auto pages = ReadPdfWords(pdf.File());
    ASSERT_EQ(pages.size(), 1u);
    const TPrintDateItem& item = t.GetItem(t.IndexOfName(QStringLiteral("ManageTaxID")));
    const auto found = FindWords(pages[0], item.Value.toString());
    ASSERT_EQ(found.size(), 1u);
    const QRectF word = found[0].box;
    const double th = FontMm(item.ItemFontName, item.ItemFontSize).height;

    const int dpi = 600;
    const QImage image = RenderPdfPage(pdf.File(), dpi);
    ASSERT_FALSE(image.isNull());
    // Looks for any pixel darker than mid-grey in a 5×5 square around the point, so a one-pixel
    // line still counts after rounding. For example, 10 mm at 600 dpi gives 10 × 600 / 25.4 ≈ 236
    // px.
    auto dark = [&](double xMm, double yMm) {
        const int x = qRound(xMm * dpi / 25.4), y = qRound(yMm * dpi / 25.4);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (qGray(image.pixel(x + dx, y + dy)) < 128)
                    return true;
        return false;
    };
    // The frame: 10 px (1200 dpi) left and right of the text, 1 px above and below it.
    const double px = 25.4 / 1200;
    const double left = word.left() - 10 * px, right = word.right() + 10 * px;
    // The bottom edge is placed from the font height, not from the word box.
    const double top = word.top() - px, bottom = word.top() + th + px;
    // Each frame edge is sampled at 20%, 50% and 80% of its length.
    for (double f : {0.2, 0.5, 0.8}) {
        EXPECT_TRUE(dark(left, top + f * (bottom - top))) << "left edge " << f;
        EXPECT_TRUE(dark(right, top + f * (bottom - top))) << "right edge " << f;
        EXPECT_TRUE(dark(left + f * (right - left), top)) << "top edge " << f;
        EXPECT_TRUE(dark(left + f * (right - left), bottom)) << "bottom edge " << f;
    }
    // One millimetre outside the frame must be blank, so a frame that is wider than expected or
    // shifted would fail.
    EXPECT_FALSE(dark(left - 1, (top + bottom) / 2));
    EXPECT_FALSE(dark((left + right) / 2, top - 1));
    // No other item of the invoice is framed.
    const auto ghdw = FindWords(pages[0], t.GetItem(t.IndexOfName(QStringLiteral("ghdw"))).Value.toString());
    ASSERT_EQ(ghdw.size(), 1u);
    // No frame line is drawn 10 px left of the buyer's name.
    EXPECT_FALSE(dark(ghdw[0].box.left() - 10 * px, ghdw[0].box.center().y()));
}

TEST(PrintPdf, TheTestPageShowsEveryDisplayNameAtTheTypedOffsets)
{
    TPrintTemplate t = DefaultTemplate();
    t.GetItem(0).Value = QStringLiteral("2026");  // values do not matter on the test page
    TPdfPrint pdf;
    QString error;
    // The test page takes the same offsets as an invoice but prints display names only, so the
    // value "2026" must not appear.
    ASSERT_TRUE(PrintTestPage(t, -5, 7, &error)) << qPrintable(error);
    const auto pages = ReadPdfWords(pdf.File());
    ASSERT_EQ(pages.size(), 1u);
    ExpectEveryItemAt(pages[0], t, -5, 7, true);
    EXPECT_TRUE(FindWords(pages[0], QStringLiteral("2026")).empty());
}
