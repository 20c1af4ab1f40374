/*
 * Parses a record-set exchange file into a TRecordset in one forward pass over TXmlScanner tokens.
 * TRecordsetReader::Read finds the root and reads the schema first. From the schema it chooses the
 * element type that defines rows and resolves its columns into fields and a name-to-index table.
 * It then reads the data section: plain rows, rs:insert rows and rs:update pairs are built in a
 * reused TRowDraft and appended to the row store as they are read. The limits cap columns and rows
 * and may run the caller's checks on the fields and on each stored row, and the public entry
 * points wrap a device, a byte array or a file path.
 */
#include "RecordsetXmlReader.h"

#include "FirstRepeated.h"
#include "RecordsetXmlText.h"
#include "XmlScanner.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {
using recordset_xml::CellName;
using recordset_xml::IsIntegerText;
using recordset_xml::Text;

// Namespace URIs that elements and attributes are matched on; rows are matched against the literal
// "#RowsetSchema" as the scanner resolves their namespace.
constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kRowNs = "#RowsetSchema";

// Maps a dt:type name, compared in lower case, to a kind; a missing or unknown type gives Text, so
// "UI8" is Integer while "boolean" is Text.
TFieldKind KindOf(std::string_view type)
{
    const QString t = Text(type).toLower();
    static const QStringList integers{"int", "i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8"};
    static const QStringList numbers{"float", "r4", "r8", "number", "fixed.14.4", "currency", "decimal", "numeric"};
    static const QStringList dates{"datetime", "datetime.tz", "date"};
    if (integers.contains(t))
        return TFieldKind::Integer;
    if (numbers.contains(t))
        return TFieldKind::Number;
    if (dates.contains(t))
        return TFieldKind::DateTime;
    return TFieldKind::Text;
}

// Prefixes the reason with the message that the file is not a record set.
[[noreturn]] void NotARecordset(const QString& why) { throw ERecordsetFormat(QStringLiteral("不是记录集文件：") + why); }

using TToken = TXmlScanner::TToken;

// The record set of a scanned file: its schema, then its rows straight into compact storage.
class TRecordsetReader {
public:
    TRecordsetReader(TXmlScanner& x, const TRecordsetLimits& limits) : m_x(x), m_limits(limits) {}

    TRecordset Read()
    {
        // Leading text tokens are passed over; the first element must be the one whose raw name,
        // prefix included, is xml.
        TToken t = m_x.Next();
        while (t == TToken::Text)
            t = m_x.Next();
        if (t != TToken::Start || m_x.RawName() != "xml")
            NotARecordset(QStringLiteral("根元素不是xml"));
        bool schema = false, data = false;
        // Only the root's direct children are examined: the first schema is read, a later schema
        // element is skipped like any unknown element, and a data section is accepted only after
        // the schema and only once.
        while ((t = m_x.Next()) != TToken::End) {
            if (t != TToken::Start)
                continue;
            if (Is(kSchemaNs, "Schema") && !schema) {
                Schema();
                schema = true;
            } else if (Is(kRowsetNs, "data")) {
                if (!schema)
                    NotARecordset(QStringLiteral("数据部分在架构之前"));
                if (data)
                    NotARecordset(QStringLiteral("有两个数据部分"));
                Data();
                data = true;
            } else {
                Skip();
            }
        }
        // Anything after the root's end tag is read through to the end of input but not otherwise
        // inspected.
        while ((t = m_x.Next()) != TToken::Eof) {
        }
        if (!schema || !data)
            NotARecordset(QStringLiteral("缺少架构或数据部分"));
        return std::move(m_rs);
    }

private:
    // A schema column before the order is settled: an inline AttributeType fills field and number,
    // while an s:attribute fills only reference, which is then replaced by the schema-level
    // definition of that name.
    struct TColumn {
        int number = 0;  // rs:number, 0 when missing
        TField field;
        QString reference;  // of an s:attribute, whose field is found by it
    };
    struct TElementType {
        QString name;
        std::vector<TColumn> columns;
    };

    bool Is(std::string_view ns, std::string_view local) const { return m_x.Ns() == ns && m_x.Local() == local; }
    QString Attr(std::string_view ns, std::string_view local) const { return Text(m_x.Attribute(ns, local).value_or("")); }

    // The rest of the element whose start tag was the last token.
    void Skip()
    {
        // Counts nesting from the start tag already read, so it returns right after the matching
        // end tag.
        for (int depth = 1; depth > 0;) {
            const TToken t = m_x.Next();
            depth += t == TToken::Start ? 1 : t == TToken::End ? -1 : 0;
        }
    }

    // Counts one more column against maxColumns; each element type and the schema-level
    // definitions are counted separately.
    void CountColumn(size_t& count) const
    {
        if (++count > m_limits.maxColumns)
            throw ERecordsetFormat(QStringLiteral("文件的列多于%1列").arg(m_limits.maxColumns));
    }

    void Schema()
    {
        std::optional<TElementType> chosen;
        std::unordered_map<QString, TField> standalone;  // by name in lower case
        size_t standaloneCount = 0;
        for (TToken t; (t = m_x.Next()) != TToken::End;) {
            if (t != TToken::Start)
                continue;
            if (Is(kSchemaNs, "ElementType")) {
                TElementType e = ElementType();
                // The first element type is kept unless a later one is named exactly row, which
                // then replaces it; types a, b give a, and types a, row give row.
                if (!chosen || e.name == u"row")
                    chosen = std::move(e);
            } else if (Is(kSchemaNs, "AttributeType")) {
                CountColumn(standaloneCount);
                int number = 0;
                TField f = AttributeType(number);
                // Keyed by lower-case name, so a later definition of the same name replaces an
                // earlier one.
                standalone[f.xmlName.toLower()] = std::move(f);
            } else {
                Skip();
            }
        }
        if (!chosen)
            NotARecordset(QStringLiteral("没有行的定义"));
        // An unnamed element type leaves the row elements expected under the name row.
        m_rowName = chosen->name.isEmpty() ? std::string("row") : chosen->name.toStdString();

        // Columns are sorted by rs:number only when every column is inline and numbered above
        // zero; any reference or missing number keeps the document's order.
        bool numbered = true;
        for (TColumn& c : chosen->columns) {
            if (c.reference.isNull()) {
                numbered = numbered && c.number > 0;
                continue;
            }
            // A column defined beside the element type, referred to by name: the references fix the order.
            const auto it = standalone.find(c.reference.toLower());
            // The lookup ignores case; a reference with no definition, the empty one included,
            // stops the read.
            if (it == standalone.end())
                NotARecordset(QStringLiteral("找不到列") + c.reference);
            c.field = it->second;
            numbered = false;
        }
        if (chosen->columns.empty())
            NotARecordset(QStringLiteral("没有列"));
        // stable_sort keeps equal numbers in document order: numbers 2, 1, 2 put the second column
        // first, and the two columns numbered 2 stay as they were.
        if (numbered)
            std::stable_sort(chosen->columns.begin(), chosen->columns.end(),
                             [](const TColumn& a, const TColumn& b) { return a.number < b.number; });
        std::vector<QString> names;
        names.reserve(chosen->columns.size());
        for (const TColumn& c : chosen->columns)
            names.push_back(c.field.xmlName);
        // Two columns with the same row attribute name are refused, since a row's attribute could
        // then not tell which field it fills.
        if (const std::optional<size_t> repeated = FirstRepeated(names))
            NotARecordset(QStringLiteral("列") + names[*repeated] + QStringLiteral("重复"));
        for (TColumn& c : chosen->columns)
            m_rs.fields.push_back(std::move(c.field));
        // The caller's check sees the final fields in order, before any row is read, and may throw
        // to refuse them.
        if (m_limits.checkColumns)
            m_limits.checkColumns(m_rs.fields);
        m_rs.rows.SetWidth(m_rs.fields.size());
        // m_names is filled completely before m_index takes views into its strings, so no later
        // growth of the vector can move them.
        for (const TField& f : m_rs.fields)
            m_names.push_back(f.xmlName.toStdString());
        for (size_t i = 0; i < m_names.size(); ++i)
            m_index.emplace(m_names[i], static_cast<int>(i));
    }

    TElementType ElementType()
    {
        TElementType e;
        e.name = Attr({}, "name");
        size_t count = 0;
        for (TToken t; (t = m_x.Next()) != TToken::End;) {
            if (t != TToken::Start)
                continue;
            if (Is(kSchemaNs, "AttributeType")) {
                CountColumn(count);
                TColumn c;
                c.field = AttributeType(c.number);
                e.columns.push_back(std::move(c));
            } else if (Is(kSchemaNs, "attribute")) {
                CountColumn(count);
                TColumn c;
                c.reference = Attr({}, "type");
                // A reference without a type attribute is made empty rather than null so it still
                // counts as a reference, and the schema then refuses it.
                if (c.reference.isNull())
                    c.reference = QStringLiteral("");
                e.columns.push_back(std::move(c));
                // Only the reference is needed; the element's contents are passed over.
                Skip();
            } else {
                Skip();
            }
        }
        return e;
    }

    // Out-of-range integers are clamped to int, and non-integer text gives 0: " 7 " gives 7, "1.5"
    // gives 0, and "99999999999" gives INT_MAX.
    static int IntOf(const QString& text)
    {
        const std::optional<qlonglong> v = IntegerFromText(text.trimmed().toStdString());
        return v ? static_cast<int>(std::clamp<qlonglong>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
                 : 0;
    }

    // Only the text true, in any case, counts; a present value such as 1 or yes is false.
    static bool IsTrue(const std::optional<QString>& a) { return a && a->compare(u"true", Qt::CaseInsensitive) == 0; }

    TField AttributeType(int& number)
    {
        TField f;
        f.xmlName = Attr({}, "name");
        if (f.xmlName.isEmpty())
            NotARecordset(QStringLiteral("列没有名称"));
        const auto own = [this](std::string_view ns, std::string_view local) -> std::optional<QString> {
            if (const auto v = m_x.Attribute(ns, local))
                return Text(*v);
            return std::nullopt;
        };
        // rs:name gives the column its display name; without it the attribute name serves for
        // both.
        const std::optional<QString> realName = own(kRowsetNs, "name");
        f.name = realName ? *realName : f.xmlName;
        const std::optional<QString> number_ = own(kRowsetNs, "number");
        // A missing or unreadable rs:number is 0, which the schema treats as unnumbered.
        number = number_ ? IntOf(*number_) : 0;
        std::optional<QString> type = own(kTypeNs, "type"), maxLength = own(kTypeNs, "maxLength");
        const std::optional<QString> nullable = own(kRowsetNs, "nullable");
        std::optional<QString> maybeNull = own(kRowsetNs, "maybenull");
        // Type, maxLength and maybenull on the definition itself take precedence; only the first
        // s:datatype child can fill those still missing, and rs:nullable is read from the
        // definition alone.
        bool datatype = false;
        for (TToken t; (t = m_x.Next()) != TToken::End;) {
            if (t != TToken::Start)
                continue;
            if (Is(kSchemaNs, "datatype") && !datatype) {
                datatype = true;
                if (!type)
                    type = own(kTypeNs, "type");
                if (!maxLength)
                    maxLength = own(kTypeNs, "maxLength");
                if (!maybeNull)
                    maybeNull = own(kRowsetNs, "maybenull");
            }
            // Every child, s:datatype included, is skipped to its end tag, so the loop sees only
            // the definition's direct children.
            Skip();
        }
        f.kind = KindOf(type.value_or(QString()).toStdString());
        f.maxLength = IntOf(maxLength.value_or(QString()));
        // A column is nullable when neither attribute is given or either says true;
        // rs:nullable=false alone gives false, but together with rs:maybenull=true it gives true.
        f.nullable = (!nullable && !maybeNull) || IsTrue(nullable) || IsTrue(maybeNull);
        return f;
    }

    // Row elements are matched case-sensitively on the chosen element type's name within the row
    // namespace.
    bool IsRow() const { return m_x.Ns() == kRowNs && m_x.Local() == m_rowName; }

    [[noreturn]] void NotARow() const { m_x.Fail(QStringLiteral("数据部分含有不是行的元素") + Text(m_x.RawName())); }

    // Text between the rows: only blanks.
    void Between(TToken t) const
    {
        // Non-blank text between rows fails through the scanner's Fail.
        if (t == TToken::Text && !m_x.TextIsBlank())
            m_x.Fail(QStringLiteral("数据部分含有文字"));
    }

    void Data()
    {
        for (TToken t; (t = m_x.Next()) != TToken::End;) {
            Between(t);
            if (t != TToken::Start)
                continue;
            if (IsRow()) {
                // ReadRow reads only the start tag's attributes; Skip then consumes any content up
                // to the row's end tag.
                ReadRow(m_draft, false);
                Store(m_draft);
                Skip();
            } else if (Is(kRowsetNs, "insert")) {
                // Rows under rs:insert are stored like plain rows.
                Rows(true);
            } else if (Is(kRowsetNs, "delete")) {
                Rows(false);  // rows that are gone
            } else if (Is(kRowsetNs, "update")) {
                Update();
            } else {
                // Any other element in the data section stops the read.
                NotARow();
            }
        }
    }

    // The rows inside an rs:insert or rs:delete.
    void Rows(bool keep)
    {
        for (TToken t; (t = m_x.Next()) != TToken::End;) {
            Between(t);
            if (t != TToken::Start)
                continue;
            if (!IsRow())
                NotARow();
            // Rows under rs:delete are still checked to be row elements, but they are neither read
            // nor stored.
            if (keep) {
                ReadRow(m_draft, false);
                Store(m_draft);
            }
            Skip();
        }
    }

    // Pairs of the original row and its new values, which may give only what changed.
    void Update()
    {
        // original is true while m_original holds an original row not yet followed by its new
        // values.
        bool original = false;
        for (TToken t; (t = m_x.Next()) != TToken::End;) {
            Between(t);
            if (t != TToken::Start)
                continue;
            if (Is(kRowsetNs, "original")) {
                // An original with no new row after it is stored unchanged before the next
                // original is read.
                if (original)
                    Store(m_original);
                original = false;
                for (TToken o; (o = m_x.Next()) != TToken::End;) {
                    Between(o);
                    if (o != TToken::Start)
                        continue;
                    if (!IsRow())
                        NotARow();
                    // Only the first row inside rs:original is read; any further rows are checked
                    // and skipped.
                    if (!original) {
                        ReadRow(m_original, false);
                        original = true;
                    }
                    Skip();
                }
            } else if (IsRow()) {
                ReadRow(m_original, original);  // on top of the original, or a row of its own
                // An original a=1 b=2 followed by a row giving b=3 stores a=1 b=3; a row with no
                // pending original is stored as read.
                Store(m_original);
                original = false;
                Skip();
            } else {
                NotARow();
            }
        }
        // A trailing original without new values is kept as it was.
        if (original)
            Store(m_original);
    }

    void Store(const TRowDraft& draft)
    {
        // The limit is checked before appending, so with maxRows 100 the 101st row throws; the
        // caller's row check then gets the new row's index and the draft it came from.
        if (m_rs.rows.size() >= m_limits.maxRows)
            throw ERecordsetFormat(QStringLiteral("文件的行多于%1行").arg(m_limits.maxRows));
        m_rs.rows.Append(draft);
        if (m_limits.checkRow)
            m_limits.checkRow(m_rs, m_rs.rows.size() - 1, draft);
    }

    // The row element's values into draft; onTop keeps what draft holds where the row has none.
    void ReadRow(TRowDraft& draft, bool onTop)
    {
        // Clearing only when not on top lets an update row inherit the original's values for
        // attributes it leaves out.
        if (!onTop)
            draft.Clear();
        // The 1-based number of the row about to be stored, used in value error messages.
        const size_t number = m_rs.rows.size() + 1;
        std::optional<std::string_view> forceNull;
        size_t guess = 0;  // rows give their columns in order, mostly
        for (const TXmlAttribute& a : m_x.Attributes()) {
            // Prefixed attributes carry no values; only a forcenull whose prefix resolves to the
            // rowset namespace is kept, and xmlns declarations are excluded.
            if (!a.prefix.empty()) {
                if (a.local == "forcenull" && a.prefix != "xmlns" && m_x.NamespaceOf(a.prefix) == kRowsetNs)
                    forceNull = a.value;
                continue;
            }
            int field = -1;
            // Tries the four fields after the last match before the hash lookup, comparing names
            // exactly; with fields a to f, after a the attribute f is not among b to e, is found
            // through m_index, and leaves guess at 6.
            for (size_t g = guess; g < guess + 4 && g < m_names.size(); ++g)
                if (m_names[g] == a.local) {
                    field = static_cast<int>(g);
                    break;
                }
            if (field < 0) {
                const auto it = m_index.find(a.local);
                if (it == m_index.end())
                    continue;  // an attribute the schema does not define
                field = it->second;
            }
            guess = static_cast<size_t>(field) + 1;
            Value(draft, field, a.value, number);
        }
        // forcenull is applied after the attributes, so a listed field becomes NULL even if this
        // row or the original gave it a value; names are split on single spaces, and unknown or
        // empty names are ignored.
        if (forceNull) {
            std::string_view names = *forceNull;
            while (!names.empty()) {
                const size_t space = names.find(' ');
                const std::string_view name = names.substr(0, space);
                if (const auto it = m_index.find(name); it != m_index.end())
                    draft.SetNull(it->second);
                names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
            }
        }
    }

    void Value(TRowDraft& draft, int field, std::string_view s, size_t row) const
    {
        const TField& f = m_rs.fields[static_cast<size_t>(field)];
        switch (f.kind) {
        case TFieldKind::Integer:
            // Text within qlonglong is stored signed; plain digits beyond it are parsed as
            // unsigned, so 9223372036854775808 is stored with SetUnsigned, while a value below the
            // signed range or above qulonglong throws.
            if (const std::optional<qlonglong> v = IntegerFromText(s)) {
                draft.SetInteger(field, *v);
                return;
            }
            if (IsIntegerText(s) && s.front() != '-') {
                qulonglong u = 0;
                const auto r = std::from_chars(s.data(), s.data() + s.size(), u);
                if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
                    draft.SetUnsigned(field, u);
                    return;
                }
            }
            throw ERecordsetFormat(CellName(row, f.name) + QStringLiteral("的值不是整数"));
        case TFieldKind::Number:
            // NumberFromText refuses non-finite values and anything outside the C-locale form, so
            // such text throws.
            if (const std::optional<double> v = NumberFromText(s)) {
                draft.SetNumber(field, *v);
                return;
            }
            throw ERecordsetFormat(CellName(row, f.name) + QStringLiteral("的值不是数值"));
        // Date-time values are kept as the text written, without any check of their form.
        case TFieldKind::Text:
        case TFieldKind::DateTime:
            draft.SetText(field, s);  // an empty value is empty text, never NULL
            return;
        }
    }

    // The scanner and the limits are borrowed and must outlive the reader.
    TXmlScanner& m_x;
    const TRecordsetLimits& m_limits;
    TRecordset m_rs;
    std::string m_rowName;
    std::vector<std::string> m_names;                   // the rows' attribute of each field
    std::unordered_map<std::string_view, int> m_index;  // views into m_names
    // Reused for every row so their buffers last between rows; m_original carries an update's
    // original row until it is stored.
    TRowDraft m_draft, m_original;
};
}  // namespace

TRecordset ReadRecordsetXml(QIODevice& device, const TRecordsetLimits& limits)
{
    // The scanner is given kMaxRecordsetFile; its format errors are rethrown as ERecordsetFormat
    // with the not-a-record-set prefix.
    TXmlScanner scanner(device, kMaxRecordsetFile);
    try {
        return TRecordsetReader(scanner, limits).Read();
    } catch (const EXmlFormat& e) {
        NotARecordset(e.Text());
    }
}

TRecordset ReadRecordsetXml(const QByteArray& bytes, const TRecordsetLimits& limits)
{
    // QBuffer takes a pointer to a modifiable array, so it wraps a local copy rather than the
    // caller's const array.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadRecordsetXml(buffer, limits);
}

TRecordset LoadRecordsetXmlFile(const QString& path, const TRecordsetLimits& limits)
{
    QFile file(path);
    // A file that cannot be opened is reported with the file's own error text, and an oversized
    // one is refused before any scanning.
    if (!file.open(QIODevice::ReadOnly))
        throw ERecordsetFormat(file.errorString());
    if (file.size() > kMaxRecordsetFile)
        throw ERecordsetFormat(QStringLiteral("文件太大"));
    return ReadRecordsetXml(file, limits);
}
