/*
 * Tests that DeclarationXml turns a company name, an id, a period and invoice rows into GBK bytes
 * of one XML tree with no whitespace between elements, and that TDeclarationLines shows those
 * bytes as an indented list. The helpers build rows that share fixed values, decode output from
 * GBK and cut the total's text out of a file. The first test compares the whole tree and has
 * Python parse it. The second checks how the total is formatted and which inputs make
 * DeclarationXml throw EConvertError. The third loads bytes into the line model and reads its rows
 * and size hints.
 */
#include "QtPrinters.h"
#include "FileBytes.h"
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "exchange/DeclarationXml.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {
// Builds a row whose first and fifth values are fixed, so only number, maker, model and amount
// vary; maker and model are QVariants so a test can pass a null one, and a null model comes out as
// a self-closing element.
TDeclarationRow Row(const QString& number, const QVariant& maker, const QVariant& model, const QVariant& amount)
{
    return {QStringLiteral("044001900111"), number, maker, model, QStringLiteral("LSVAB2B3000000001"), amount};
}

// When FromGbk gives no value the result is a marker text that no expected string equals, so a bad
// encoding fails the comparison instead of reading an empty optional.
QString Gbk(const QByteArray& bytes) { return FromGbk(bytes).value_or(QStringLiteral("<not GBK>")); }

// Builds a file from rows with a fixed name, id and period, and returns the total element's text
// with its padding spaces.
QString Total(const std::vector<TDeclarationRow>& rows)
{
    const QString text = Gbk(DeclarationXml(QStringLiteral("某公司"), QStringLiteral("1"), QStringLiteral("2026-02"), rows));
    // The first match is the opening tag; "JFHJJE_HJ>" is 10 characters long, so from points at
    // the first character of the total.
    const qsizetype from = text.indexOf(QStringLiteral("JFHJJE_HJ>")) + 10;
    // Takes everything up to the next '<', which starts the closing tag.
    return text.mid(from, text.indexOf(u'<', from) - from);
}
}  // namespace

TEST(DeclarationFile, TheTreeWithoutWhitespaceInGbk)
{
    // The first maker holds &, < and >, which must come out escaped, and the first model is null;
    // the second amount has a fraction, so the two amounts are written differently.
    const QByteArray bytes =
        DeclarationXml(QStringLiteral("某汽车销售有限公司"), QStringLiteral("330100000000001"), QStringLiteral("2025-12"),
                       {Row(QStringLiteral("00000001"), QStringLiteral("某厂&<分厂>"), QVariant(), 125000.0),
                        Row(QStringLiteral("00000002"), QStringLiteral("某厂"), QStringLiteral("SV7180"), 125000.5)});
    // One detail row: %1 to %5 take the sequence number, the invoice number, the maker element,
    // the model element and the amount; %3 and %4 take whole elements so that a null model can be
    // an empty tag.
    const QString L = QStringLiteral(
        "<JDC_QYJDCXSFPB_LC><JDC_QYJDCXSFPB_XH>%1</JDC_QYJDCXSFPB_XH><JDC_QYJDCXSFPB_FPDM>044001900111"
        "</JDC_QYJDCXSFPB_FPDM><JDC_QYJDCXSFPB_FPHM>%2</JDC_QYJDCXSFPB_FPHM>%3%4<JDC_QYJDCXSFPB_"
        "CJHMHCLSBDM>LSVAB2B3000000001</JDC_QYJDCXSFPB_CJHMHCLSBDM><JDC_QYJDCXSFPB_JFHJJE>%5"
        "</JDC_QYJDCXSFPB_JFHJJE></JDC_QYJDCXSFPB_LC>");
    // The declaration ends with CRLF and so does the file; the period 2025-12 is written 202512;
    // row amounts have no trailing zeros (125000, 125000.5), while the total has two decimals and
    // is padded to ten characters, " 250000.50".
    const QString expected =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<JDC_QYJDCXSFPB><JDC_QYJDCXSFPB_BTXX><JDC_QYJDCXSFPB_NSRMC>"
            "某汽车销售有限公司</JDC_QYJDCXSFPB_NSRMC><JDC_QYJDCXSFPB_NSRSBH>330100000000001</JDC_QYJDCXSFPB_NSRSBH>"
            "<JDC_QYJDCXSFPB_SSQ>202512</JDC_QYJDCXSFPB_SSQ></JDC_QYJDCXSFPB_BTXX><JDC_QYJDCXSFPB_MXXX>") +
        L.arg(QStringLiteral("1"), QStringLiteral("00000001"),
              QStringLiteral("<JDC_QYJDCXSFPB_SCQYMC>某厂&amp;&lt;分厂&gt;</JDC_QYJDCXSFPB_SCQYMC>"),
              QStringLiteral("<JDC_QYJDCXSFPB_CPXH/>"), QStringLiteral("125000")) +
        L.arg(QStringLiteral("2"), QStringLiteral("00000002"),
              QStringLiteral("<JDC_QYJDCXSFPB_SCQYMC>某厂</JDC_QYJDCXSFPB_SCQYMC>"),
              QStringLiteral("<JDC_QYJDCXSFPB_CPXH>SV7180</JDC_QYJDCXSFPB_CPXH>"), QStringLiteral("125000.5")) +
        QStringLiteral(
            "</JDC_QYJDCXSFPB_MXXX><JDC_QYJDCXSFPB_HJ><JDC_QYJDCXSFPB_JFHJJE_HJ> 250000.50</JDC_QYJDCXSFPB_JFHJJE_HJ>"
            "</JDC_QYJDCXSFPB_HJ></JDC_QYJDCXSFPB>\r\n");
    EXPECT_EQ(Gbk(bytes), expected);
    // Gbk() decodes, so this checks on the raw bytes that the name is stored in GBK.
    EXPECT_TRUE(bytes.contains("<JDC_QYJDCXSFPB_NSRMC>\xc4\xb3"));  // 某 in GBK

    // Python reads it through its gbk codec.
    EXPECT_EQ(PythonOn(bytes, QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                                             "text = open(sys.argv[1], 'rb').read().decode('gbk')\n"
                                             "head, body = text.split('\\r\\n', 1)\n"
                                             "root = ET.fromstring(body)\n"
                                             "print(head, root.find('JDC_QYJDCXSFPB_MXXX')[0][3].text, "
                                             "root.find('.//JDC_QYJDCXSFPB_JFHJJE_HJ').text)")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?> 某厂&<分厂>  250000.50"));
}

TEST(DeclarationFile, TotalsEmptyMonthAndWhatFailsTheFile)
{
    // With no rows the total is 0.00, right-aligned in ten characters.
    EXPECT_EQ(Total({}), QStringLiteral("      0.00"));
    // A total longer than ten characters is written whole, not cut.
    EXPECT_EQ(Total({Row(QStringLiteral("1"), {}, {}, 12345678.9)}), QStringLiteral("12345678.90"));
    // 0.1 + 0.2 - 0.3 in doubles is a tiny positive value and is still written 0.00.
    EXPECT_EQ(Total({Row(QStringLiteral("1"), {}, {}, 0.1), Row(QStringLiteral("2"), {}, {}, 0.2),
                     Row(QStringLiteral("3"), {}, {}, -0.3)}),
              QStringLiteral("      0.00"));
    // This order sums to a hair below zero, which C's "%10.2f" writes "-0.00".
    EXPECT_EQ(Total({Row(QStringLiteral("1"), {}, {}, 0.3), Row(QStringLiteral("2"), {}, {}, -0.1),
                     Row(QStringLiteral("3"), {}, {}, -0.2)}),
              QStringLiteral("      0.00"));
    // Empty name and id with no rows still give a file; the detail section becomes a self-closing
    // element.
    EXPECT_TRUE(Gbk(DeclarationXml({}, {}, QStringLiteral("2026-02"), {}))
                    .contains(QStringLiteral("<JDC_QYJDCXSFPB_MXXX/><JDC_QYJDCXSFPB_HJ>")));

    // GBK has no Hangul, ®, ™ or •: refused instead of written as a substitute, naming the invoice,
    // the column and the character, so that the clerk can find what to correct.
    const auto why = [](const QString& corpName, const std::vector<TDeclarationRow>& rows) {
        // Returns the EConvertError's message, or a marker when the file was written; any other
        // exception leaves the lambda and fails the test.
        try {
            DeclarationXml(corpName, QStringLiteral("1"), QStringLiteral("2026-02"), rows);
        } catch (const EConvertError& e) {
            return e.Text();
        }
        return QStringLiteral("<written>");
    };
    // Each fault case puts this valid row first, so the message must name the second row's
    // invoice, not the first one's.
    const TDeclarationRow good = Row(QStringLiteral("00000001"), QStringLiteral("某厂"), QStringLiteral("SV7180"), 1.0);
    // Each pair is a faulty row and its exact message; for a newline or a tab the message names no
    // character, a null or non-numeric amount has a message of its own, and a character outside
    // the BMP is named whole.
    const std::vector<std::pair<TDeclarationRow, const char*>> faults{
        {Row(QStringLiteral("99999999"), {}, QStringLiteral("SV한"), 1.0),
         "发票 044001900111 99999999 的车辆型号含有 GBK 没有的字符 한"},
        {Row(QStringLiteral("2"), QStringLiteral("某厂®"), {}, 1.0), "发票 044001900111 2 的生产企业名称含有 GBK 没有的字符 ®"},
        {Row(QStringLiteral("2"), QStringLiteral("某厂"), QStringLiteral("SV™"), 1.0),
         "发票 044001900111 2 的车辆型号含有 GBK 没有的字符 ™"},
        {Row(QStringLiteral("2"), QStringLiteral("某•厂"), {}, 1.0), "发票 044001900111 2 的生产企业名称含有 GBK 没有的字符 •"},
        {Row(QStringLiteral("2"), {}, QStringLiteral("SV😀"), 1.0), "发票 044001900111 2 的车辆型号含有 GBK 没有的字符 😀"},
        {Row(QStringLiteral("2"), {}, QStringLiteral("SV\n7180"), 1.0), "发票 044001900111 2 的车辆型号含有控制字符"},
        {Row(QStringLiteral("2"), {}, QStringLiteral("SV\t"), 1.0), "发票 044001900111 2 的车辆型号含有控制字符"},
        {Row(QStringLiteral("2"), {}, {}, QVariant()), "发票 044001900111 2 的价费合计金额不是数值"},
        {Row(QStringLiteral("2"), {}, {}, QStringLiteral("x")), "发票 044001900111 2 的价费合计金额不是数值"}};
    for (const auto& [row, reason] : faults)
        EXPECT_EQ(why(QStringLiteral("某公司"), {good, row}), QString::fromUtf8(reason));
    // Each amount finite, their sum not.
    EXPECT_EQ(
        why(QStringLiteral("某公司"), {Row(QStringLiteral("1"), {}, {}, 1.7e308), Row(QStringLiteral("2"), {}, {}, 1.7e308)}),
        QStringLiteral("价费合计金额的合计不是有限数值"));
    // The company name is checked as well; its message has no invoice to name.
    EXPECT_EQ(why(QStringLiteral("某公司®"), {good}), QStringLiteral("企业名称含有 GBK 没有的字符 ®"));
    // The same name without ® is written, so the refusal above comes from that one character.
    EXPECT_EQ(why(QStringLiteral("某公司"), {good}), QStringLiteral("<written>"));
}

TEST(DeclarationFile, ShownALineAnElementIndentedByDepth)
{
    // SetFile fills the model from bytes and uses the metrics to size its rows.
    TDeclarationLines lines;
    const QFontMetrics metrics{QFont()};
    lines.SetFile(DeclarationXml(QStringLiteral("某公司"), QStringLiteral("330100000000001"), QStringLiteral("2026-02"),
                                 {Row(QStringLiteral("00000001"), QStringLiteral("某厂&<分厂>"), QVariant(), 125000.0)}),
                  metrics);
    QStringList shown;
    // Reads each row's display text: one row for each start tag, end tag or leaf, and a leaf with
    // text stays on one line.
    for (int i = 0; i < lines.rowCount(); ++i)
        shown << lines.index(i).data().toString();
    // Four spaces per depth, none for the declaration; escapes in text stay escaped, and the null
    // model keeps its self-closing form.
    EXPECT_EQ(shown, (QStringList{
                         QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>"),
                         QStringLiteral("<JDC_QYJDCXSFPB>"),
                         QStringLiteral("    <JDC_QYJDCXSFPB_BTXX>"),
                         QStringLiteral("        <JDC_QYJDCXSFPB_NSRMC>某公司</JDC_QYJDCXSFPB_NSRMC>"),
                         QStringLiteral("        <JDC_QYJDCXSFPB_NSRSBH>330100000000001</JDC_QYJDCXSFPB_NSRSBH>"),
                         QStringLiteral("        <JDC_QYJDCXSFPB_SSQ>202602</JDC_QYJDCXSFPB_SSQ>"),
                         QStringLiteral("    </JDC_QYJDCXSFPB_BTXX>"),
                         QStringLiteral("    <JDC_QYJDCXSFPB_MXXX>"),
                         QStringLiteral("        <JDC_QYJDCXSFPB_LC>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_XH>1</JDC_QYJDCXSFPB_XH>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_FPDM>044001900111</JDC_QYJDCXSFPB_FPDM>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_FPHM>00000001</JDC_QYJDCXSFPB_FPHM>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_SCQYMC>某厂&amp;&lt;分厂&gt;</JDC_QYJDCXSFPB_SCQYMC>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_CPXH/>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_CJHMHCLSBDM>LSVAB2B3000000001</JDC_QYJDCXSFPB_CJHMHCLSBDM>"),
                         QStringLiteral("            <JDC_QYJDCXSFPB_JFHJJE>125000</JDC_QYJDCXSFPB_JFHJJE>"),
                         QStringLiteral("        </JDC_QYJDCXSFPB_LC>"),
                         QStringLiteral("    </JDC_QYJDCXSFPB_MXXX>"),
                         QStringLiteral("    <JDC_QYJDCXSFPB_HJ>"),
                         QStringLiteral("        <JDC_QYJDCXSFPB_JFHJJE_HJ> 125000.00</JDC_QYJDCXSFPB_JFHJJE_HJ>"),
                         QStringLiteral("    </JDC_QYJDCXSFPB_HJ>"),
                         QStringLiteral("</JDC_QYJDCXSFPB>")}));
    // Every line is as wide as the widest, so that the view scrolls to the end of each.
    int widest = 0;
    for (const QString& line : shown)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The hint may exceed the widest line but must not be narrower.
    EXPECT_GE(lines.index(0).data(Qt::SizeHintRole).toSize().width(), widest);
    // Row 20, a short end tag, has the same hint as row 0.
    EXPECT_EQ(lines.index(20).data(Qt::SizeHintRole), lines.index(0).data(Qt::SizeHintRole));
    // Bytes that are not GBK show nothing; a file that is no declaration shows its text.
    lines.SetFile("\x81", metrics);
    // A lone 0x81 byte does not decode as GBK, so nothing is shown and the previous file's rows
    // are gone.
    EXPECT_EQ(lines.rowCount(), 0);
    lines.SetFile("old", metrics);
    // Bytes that decode but hold no declaration are shown as one line of text.
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.index(0).data().toString(), QStringLiteral("old"));
}
