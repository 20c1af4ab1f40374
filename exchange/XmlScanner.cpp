/*
 * Scans XML from a device a chunk at a time and hands the caller one token per call to Next:
 * element starts and ends, text, and the end of the file. Next rewinds to the token's start
 * whenever a helper throws TNeedMore. Fill then turns UTF-16 into UTF-8, checks the new bytes as
 * UTF-8 and appends them to m_buf, and the token is scanned again. Token sends each token to
 * Characters, EndTag or StartTag. StartTag keeps the namespace bindings in m_bindings and
 * m_inForce, and each open element's name and binding count in m_open. Names, text and attribute
 * values point into m_buf or m_decoded, which the next token may change.
 */
#include "XmlScanner.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <cstring>

namespace {
// The two fixed namespaces. A start tag may not bind either one to any other prefix.
constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNs = "http://www.w3.org/2000/xmlns/";

// Makes the UTF-8 bytes of a name or reference into a QString for error messages.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The usual word trick: a byte of w that is zero sets its top bit in the result. A nonzero byte
// does not, as long as no zero byte lies below it.
bool HasZeroByte(quint64 w) { return ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL) != 0; }

// How far UTF-8 from s up to n is whole: n, or where an unfinished sequence at the end begins
// (unless atEnd, where it is malformed); nullopt for a NUL (*nul set) or a malformed sequence,
// and with xml for U+FFFE and U+FFFF, which no XML document holds.
std::optional<size_t> Utf8Extent(const unsigned char* s, size_t n, bool atEnd, bool* nul, bool xml = false)
{
    size_t i = 0;
    while (i < n) {
        // Skips eight bytes at a time while all of them are ASCII and none is NUL. The first word
        // holding either one falls through to the per-byte checks below.
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, s + i, 8);
            if ((w & 0x8080808080808080ULL) != 0 || HasZeroByte(w))
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned c = s[i];
        if (c == 0) {
            *nul = true;
            return std::nullopt;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Bytes 0x80 to 0xc1 and those above 0xf4 give no length. These are continuation bytes,
        // overlong two-byte leads, and leads past U+10FFFF.
        const size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (length == 0)
            return std::nullopt;
        // A sequence cut off at the end of this piece is not an error unless no more input can
        // follow. The caller keeps the bytes from i and checks them again once more arrive.
        if (i + length > n)
            return atEnd ? std::nullopt : std::optional<size_t>(i);
        const unsigned c1 = s[i + 1];
        // The second byte's range rules out overlong three- and four-byte forms (after 0xe0 and
        // 0xf0), surrogates (after 0xed) and code points above U+10FFFF (after 0xf4).
        bool ok = c == 0xe0 ? c1 >= 0xa0 : c == 0xed ? c1 <= 0x9f : c == 0xf0 ? c1 >= 0x90 : c == 0xf4 ? c1 <= 0x8f : true;
        for (size_t k = 1; k < length; ++k)
            ok = ok && (s[i + k] & 0xc0) == 0x80;
        // Bytes EF BF BE and EF BF BF are U+FFFE and U+FFFF. The low bit of the third byte is
        // masked off, so one test covers both.
        if (xml && c == 0xef && c1 == 0xbf && (s[i + 2] & 0xfe) == 0xbe)
            ok = false;
        if (!ok)
            return std::nullopt;
        i += length;
    }
    return n;
}

// Thrown inside the scanner when a token runs past the bytes read so far.
struct TNeedMore {};

// The four XML white-space characters. Other control or Unicode spaces do not count.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return IsBlank(c); });
}

bool IsNameStart(unsigned char c)
{
    // Any byte of 0x80 or more passes here. Name and Split decode such characters and judge them
    // by IsWideNameChar instead.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Past ASCII, the characters a name may start with or hold.
bool IsWideNameChar(char32_t c, bool start)
{
    if ((c >= 0xc0 && c <= 0xd6) || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff) || (c >= 0x370 && c <= 0x37d) ||
        (c >= 0x37f && c <= 0x1fff) || c == 0x200c || c == 0x200d || (c >= 0x2070 && c <= 0x218f) ||
        (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfdcf) ||
        (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff))
        return true;
    return !start && (c == 0xb7 || (c >= 0x300 && c <= 0x36f) || c == 0x203f || c == 0x2040);
}

// The character of well-formed UTF-8 at p and its length.
std::pair<char32_t, size_t> Utf8At(const char* p)
{
    // The caller must pass a lead byte of 0xc0 or more followed by a whole sequence. For example,
    // C3 A9 gives (0xe9, 2).
    const auto b = [p](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(p[k])); };
    if (b(0) < 0xe0)
        return {((b(0) & 0x1f) << 6) | (b(1) & 0x3f), 2};
    if (b(0) < 0xf0)
        return {((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f), 3};
    return {((b(0) & 0x07) << 18) | ((b(1) & 0x3f) << 12) | ((b(2) & 0x3f) << 6) | (b(3) & 0x3f), 4};
}

// Checks UTF-8 from s up to n; returns where an unfinished sequence at the end begins (n when
// there is none). A NUL or a malformed sequence refuses the document.
size_t CheckUtf8(const unsigned char* s, size_t n, bool atEnd)
{
    bool nul = false;
    const std::optional<size_t> end = Utf8Extent(s, n, atEnd, &nul, true);
    // Here a NUL is reported apart from other malformed bytes. The check runs with the XML rule,
    // so U+FFFE and U+FFFF are refused too.
    if (!end)
        throw EXmlFormat(nul ? QStringLiteral("含有NUL字符") : QStringLiteral("不是UTF-8文本"));
    return *end;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Encodes a code point taken from a character reference. For example, 0xe9 is below 0x800, so
    // it becomes 0xc0|3 and 0x80|0x29, that is C3 A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// s with each CR LF and lone CR made one LF, as an XML reader hands text on; with spaces, every
// line end and TAB one space, as in a normalised attribute value.
void AppendLines(std::string& out, std::string_view s, bool spaces = false)
{
    // With spaces off, only CR is searched for, and an LF on its own is kept. For example,
    // "a\r\nb\rc" becomes "a\nb\nc", and with spaces on "a\tb\r\n" becomes "a b ". A CR that ends
    // s counts as a lone CR.
    for (size_t at; (at = s.find_first_of(spaces ? "\r\n\t" : "\r")) != std::string_view::npos;) {
        out.append(s.substr(0, at));
        out += spaces ? ' ' : '\n';
        s.remove_prefix(at + (s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n' ? 2 : 1));
    }
    out.append(s);
}

bool SameLetters(std::string_view a, std::string_view b)
{
    // Equal length, and equal byte by byte once ASCII capitals are lowered. Bytes past ASCII must
    // match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// Counts LF bytes only. Fill and Fail add this count to m_lines to give a line number.
size_t LineEnds(const char* from, const char* to)
{
    size_t n = 0;
    while (const void* lf = std::memchr(from, '\n', static_cast<size_t>(to - from))) {
        ++n;
        from = static_cast<const char*>(lf) + 1;
    }
    return n;
}
}  // namespace

// Whole UTF-8 without a NUL.
bool IsUtf8(std::string_view bytes)
{
    // Unlike CheckUtf8, this uses no XML rule, so U+FFFE and U+FFFF pass. A sequence cut at the
    // end fails, because atEnd is true.
    bool nul = false;
    return Utf8Extent(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, &nul).has_value();
}

TXmlScanner::TToken TXmlScanner::Next()
{
    // A tag like <a/> gives Start on one call and End on the next. Its scope is popped only then,
    // so the caller can still resolve its attributes after Start.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        Pop();
        return TToken::End;
    }
    for (;;) {
        const size_t mark = m_pos;
        try {
            // The buffer is used up. More input means another pass. At the real end of the file,
            // an open element or a missing root makes the file incomplete.
            if (m_pos >= m_buf.size()) {
                if (!m_eof && Fill())
                    continue;
                if (m_depth > 0 || !m_rootDone)
                    Fail(QStringLiteral("文件不完整"));
                return TToken::Eof;
            }
            std::optional<TToken> t = Token();
            m_started = true;
            if (t)
                return *t;
        } catch (const TNeedMore&) {
            // Every helper throws TNeedMore before it moves m_pos. Going back to mark therefore
            // scans the whole token again once Fill has added bytes.
            m_pos = mark;
            // At the end a token gets one more try: text may run to the end of the file.
            if (!Fill() && std::exchange(m_triedAtEnd, true))
                Fail(QStringLiteral("文件不完整"));
        }
    }
}

std::string_view TXmlScanner::NamespaceOf(std::string_view prefix) const
{
    // The xml prefix is always bound and never appears in m_bindings. An empty prefix finds the
    // default namespace, or nothing when none is declared.
    if (prefix == "xml")
        return kXmlNs;
    // A document binds a handful of prefixes; walking them beats hashing. Among many, each
    // lookup is one hash, so that no element costs as much as all the bindings above it.
    if (m_bindings.size() <= 16) {
        // Walking from the back finds the innermost binding first, so an inner declaration hides
        // an outer one.
        for (auto b = m_bindings.rbegin(); b != m_bindings.rend(); ++b)
            if (b->prefix == prefix)
                return b->ns;
        return {};
    }
    // m_inForce maps each prefix to the index of its innermost binding in m_bindings.
    const auto found = m_inForce.find(prefix);
    return found == m_inForce.end() ? std::string_view() : std::string_view(m_bindings[found->second].ns);
}

void TXmlScanner::Bind(std::string_view prefix, std::string_view ns)
{
    // A prefix bound again records the index it hides. For example, with a bound at index 0 and
    // bound again at index 3, m_inForce[a] becomes 3 and the new binding remembers 0.
    auto [slot, added] = m_inForce.try_emplace(std::string(prefix), m_bindings.size());
    const size_t shadowed = added ? kNone : slot->second;
    slot->second = m_bindings.size();
    m_bindings.push_back({std::string(prefix), std::string(ns), shadowed});
}

void TXmlScanner::Unbind(size_t count)
{
    // Undoes bindings newest first, back to count entries. Each prefix points again at the binding
    // it hid, or leaves m_inForce when it hid none.
    while (m_bindings.size() > count) {
        const TBinding& b = m_bindings.back();
        if (b.shadowed == kNone)
            m_inForce.erase(m_inForce.find(b.prefix));
        else
            m_inForce.find(b.prefix)->second = b.shadowed;
        m_bindings.pop_back();
    }
}

std::optional<std::string_view> TXmlScanner::Attribute(std::string_view ns, std::string_view local) const
{
    // Namespace declarations are never returned as attributes.
    for (const TXmlAttribute& a : m_attrs) {
        if (a.local != local || a.name == "xmlns" || a.prefix == "xmlns")
            continue;
        // An empty ns matches only unprefixed attributes, because the default namespace does not
        // apply to attributes. Otherwise the prefix must resolve to ns.
        if (ns.empty() ? a.prefix.empty() : (!a.prefix.empty() && NamespaceOf(a.prefix) == ns))
            return a.value;
    }
    return std::nullopt;
}

void TXmlScanner::Fail(const QString& why) const
{
    // The line is the lines dropped by earlier calls to Fill, plus the LFs before m_pos, plus one.
    // The min covers an m_pos past the buffer.
    const size_t upTo = std::min(m_pos, m_buf.size());
    const auto line = m_lines + LineEnds(m_buf.data(), m_buf.data() + upTo) + 1;
    throw EXmlFormat(why + QStringLiteral("（文件第%1行）").arg(line));
}

bool TXmlScanner::Fill()
{
    if (m_eof)
        return false;
    // Drops the bytes already consumed. m_checked moves down with them, so it still marks the end
    // of the validated UTF-8.
    if (m_pos > 0) {
        m_lines += LineEnds(m_buf.data(), m_buf.data() + m_pos);
        m_buf.erase(0, m_pos);
        m_checked -= m_pos;
        m_pos = 0;
    }
    // Reads at least as much as the buffer already holds. A token longer than a chunk therefore
    // doubles the buffer on each retry, so rescanning it costs a bounded multiple of its length.
    const size_t want = std::max(kChunk, m_buf.size());
    m_raw.resize(want);
    qint64 got = 0;
    // Keeps reading until want bytes arrive or the device returns 0, which is taken as the end of
    // the file.
    while (got < static_cast<qint64>(want)) {
        const qint64 n = m_device.read(m_raw.data() + got, static_cast<qint64>(want) - got);
        if (n < 0)
            throw EInOutError(m_device.errorString());
        if (n == 0)
            break;
        got += n;
    }
    m_read += got;
    // m_read counts the device's bytes, marks included, against m_maxBytes.
    if (m_read > m_maxBytes)
        throw EXmlFormat(QStringLiteral("文件太大"));
    std::string_view raw(m_raw.data(), static_cast<size_t>(got));
    if (m_first) {
        m_first = false;
        if (raw.substr(0, 2) == "\xff\xfe" || raw.substr(0, 2) == "\xfe\xff") {
            // The mark is taken off here; a second one is text, which the decoder must not drop.
            m_utf16 = QStringDecoder(raw[0] == '\xff' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                     QStringDecoder::Flag::ConvertInitialBom);
            raw.remove_prefix(2);
        } else if (raw.substr(0, 3) == "\xef\xbb\xbf") {
            raw.remove_prefix(3);
        }
    }
    // At the end, an odd UTF-16 byte count or a held high surrogate leaves a character unfinished.
    // The unchecked UTF-8 tail is checked with atEnd, so a cut sequence fails.
    if (got == 0) {
        m_eof = true;
        if (m_utf16 && ((m_read % 2) != 0 || m_highSurrogate != 0))
            throw EXmlFormat(QStringLiteral("不是UTF-16文本"));
        CheckUtf8(reinterpret_cast<const unsigned char*>(m_buf.data()) + m_checked, m_buf.size() - m_checked, true);
        m_checked = m_buf.size();
        return false;
    }
    if (m_utf16) {
        QString text = m_utf16->decode(QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size())));
        if (m_highSurrogate != 0)
            text.prepend(QChar(std::exchange(m_highSurrogate, 0)));
        // The decoder passes unpaired surrogates on, which UTF-8 cannot carry; a pair the read
        // splits waits for its second half.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            m_highSurrogate = text.back().unicode();
            text.chop(1);
        }
        // Each surrogate must be a high one with a low one right after it. ++c steps over the low
        // half of each pair.
        for (qsizetype c = 0; c < text.size(); ++c)
            if (text[c].isSurrogate() && !(text[c].isHighSurrogate() && c + 1 < text.size() && text[++c].isLowSurrogate()))
                throw EXmlFormat(QStringLiteral("不是UTF-16文本"));
        if (m_utf16->hasError())
            throw EXmlFormat(QStringLiteral("不是UTF-16文本"));
        // UTF-16 input is stored as UTF-8, so the scanner reads only UTF-8. The CheckUtf8 below
        // still refuses a NUL, U+FFFE or U+FFFF that arrived in UTF-16.
        m_buf += text.toStdString();
    } else {
        m_buf.append(raw);
    }
    // Only the bytes appended since the last check are examined. Bytes of a sequence cut at the
    // end stay unchecked until the next call.
    m_checked += CheckUtf8(reinterpret_cast<const unsigned char*>(m_buf.data()) + m_checked, m_buf.size() - m_checked, false);
    return true;
}

char TXmlScanner::At(size_t i) const
{
    // Past the buffer, the token is retried after a refill rather than failed.
    if (i >= m_buf.size())
        throw TNeedMore{};
    return m_buf[i];
}

size_t TXmlScanner::Find(std::string_view what, size_t from) const
{
    // Searches from `from` to the end of the buffer. Not finding the text means the token may go
    // on in bytes not yet read.
    const size_t at = std::string_view(m_buf).find(what, from);
    if (at == std::string_view::npos)
        throw TNeedMore{};
    return at;
}

bool TXmlScanner::StartsWith(size_t i, std::string_view what) const
{
    for (size_t k = 0; k < what.size(); ++k)
        if (At(i + k) != what[k])
            return false;
    return true;
}

size_t TXmlScanner::Name(size_t i) const
{
    // ASCII names are the rule: a table decides them; past ASCII the character is decoded.
    static const auto ascii = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 0x80; ++c)
            t[static_cast<size_t>(c)] = IsNameChar(static_cast<unsigned char>(c));
        return t;
    }();
    // The whole name is scanned by pointer. m_buf is a std::string, so the NUL after its last byte
    // is in neither set and stops the scan there.
    const char* p = m_buf.data() + i;
    for (bool start = true;; start = false) {
        const auto c = static_cast<unsigned char>(start ? At(i) : *p);
        if (c < 0x80) {
            if (start ? !IsNameStart(c) : !ascii[c])
                break;
            ++p;
            while (ascii[static_cast<unsigned char>(*p)])
                ++p;
            continue;
        }
        // Checked UTF-8 but for a sequence the buffer cuts short.
        const size_t length = c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // The sequence must lie inside the checked bytes. Without this, Utf8At could read a
        // sequence whose end has not been read yet.
        if (static_cast<size_t>(p - m_buf.data()) + length > m_checked)
            throw TNeedMore{};
        const auto [wide, size] = Utf8At(p);
        if (!IsWideNameChar(wide, start))
            break;
        p += size;
    }
    // Not even one character was accepted. End then throws TNeedMore when the name runs to the
    // buffer's end, since a later byte might extend it.
    if (p == m_buf.data() + i)
        Fail(QStringLiteral("名称无效"));
    return End(p);
}

size_t TXmlScanner::Blanks(size_t i) const
{
    const char* p = m_buf.data() + i;
    // Stops at the NUL after the buffer, as Name does. End then asks for more bytes when only
    // blanks were left.
    while (IsBlank(*p))
        ++p;
    return End(p);
}

size_t TXmlScanner::End(const char* p) const
{
    // A token cannot end at the buffer's end, because its next character decides it. Reaching the
    // end therefore throws TNeedMore.
    const auto at = static_cast<size_t>(p - m_buf.data());
    if (at >= m_buf.size())
        throw TNeedMore{};
    return at;
}

void TXmlScanner::Split(std::string_view name, std::string_view& prefix, std::string_view& local) const
{
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
        prefix = {};
        local = name;
        return;
    }
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
    // The local part must start as a name does: not with a digit, '-', '.' or a combining mark.
    const auto first = local.empty() ? 0 : static_cast<unsigned char>(local[0]);
    // Refuses a name like ":a", "a:", "a:b:c" or "a:1".
    if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos ||
        (first < 0x80 ? !IsNameStart(first) : !IsWideNameChar(Utf8At(local.data()).first, true)))
        Fail(QStringLiteral("名称无效：") + Text(name));
}

void TXmlScanner::Decode(std::string_view raw, std::string& out, TBlanks blanks) const
{
    size_t i = 0;
    while (i < raw.size()) {
        // Only the text between references gets the line or space handling. Characters from
        // references such as &#13; go into out unchanged.
        const size_t amp = raw.find('&', i);
        const std::string_view plain = raw.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i);
        if (blanks == kKeep)
            out.append(plain);
        else
            AppendLines(out, plain, blanks == kSpaces);
        if (amp == std::string_view::npos)
            return;
        // The ';' is searched for only inside raw, so a value without one fails rather than
        // waiting for more input.
        const size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos)
            Fail(QStringLiteral("引用没有结束"));
        const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
        i = semi + 1;
        // For example, raw "a&#x41;b" appends 'a', then the 'A' from CharacterReference, then 'b'.
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "apos")
            out += '\'';
        else if (ref == "quot")
            out += '"';
        else if (!ref.empty() && ref[0] == '#')
            AppendUtf8(out, CharacterReference(ref.substr(1)));
        else
            Fail(QStringLiteral("未定义的实体：") + Text(ref));
    }
}

char32_t TXmlScanner::CharacterReference(std::string_view digits) const
{
    // Only a lower-case x marks a hexadecimal reference. "#X41" fails at its X.
    int base = 10;
    if (!digits.empty() && digits[0] == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    quint32 v = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            Fail(QStringLiteral("字符引用无效"));
        v = v * static_cast<quint32>(base) + static_cast<quint32>(d);
        // Failing as soon as v passes U+10FFFF keeps v below 0x110000 before each step. The next
        // v*16+15 then fits in 32 bits, however many digits follow.
        if (v > 0x10ffff)
            Fail(QStringLiteral("字符引用无效"));
    }
    // A zero reference gets the same error as a literal NUL. An empty reference such as "&#;" or
    // "&#x;" fails just below.
    if (v == 0 && !digits.empty())
        throw EXmlFormat(QStringLiteral("含有NUL字符"));
    // A reference stands only for a character a document may hold.
    if (digits.empty() || (v < 0x20 && v != '\t' && v != '\n' && v != '\r') || (v >= 0xd800 && v <= 0xdfff) || v == 0xfffe ||
        v == 0xffff)
        Fail(QStringLiteral("字符引用无效"));
    return v;
}

void TXmlScanner::Declaration(std::string_view body) const
{
    // version, then encoding and standalone if given, each as name='value'.
    size_t k = 0;
    // Skips blanks from k and tells whether there were any. pseudo uses this to demand a blank
    // before each name.
    const auto blanks = [&] {
        const size_t from = k;
        while (k < body.size() && IsBlank(body[k]))
            ++k;
        return k > from;
    };
    // Leaves k where it was and returns nullopt when the name is not next. The optional names can
    // then be checked in order.
    const auto pseudo = [&](std::string_view name) -> std::optional<std::string_view> {
        const size_t at = k;
        if (!blanks() || body.substr(k, name.size()) != name) {
            k = at;
            return std::nullopt;
        }
        k += name.size();
        blanks();
        if (k >= body.size() || body[k] != '=')
            Fail(QStringLiteral("XML声明无效"));
        ++k;
        blanks();
        const char quote = k < body.size() ? body[k] : '\0';
        const size_t close = quote == '\'' || quote == '"' ? body.find(quote, k + 1) : std::string_view::npos;
        if (close == std::string_view::npos)
            Fail(QStringLiteral("XML声明无效"));
        const std::string_view value = body.substr(k + 1, close - k - 1);
        k = close + 1;
        return value;
    };
    // Only 1.0: a later version's line ends and references would read otherwise.
    const std::optional<std::string_view> version = pseudo("version");
    // A missing version is nullopt, which is not equal to "1.0", so it fails.
    if (version != "1.0")
        Fail(QStringLiteral("XML声明无效"));
    if (const std::optional<std::string_view> encoding = pseudo("encoding")) {
        // Only what the bytes are: UTF-8, or UTF-16 after its mark.
        const bool utf16 =
            SameLetters(*encoding, "utf-16") || SameLetters(*encoding, "utf-16le") || SameLetters(*encoding, "utf-16be");
        // Letter case is ignored. A UTF-16 file may name any of the three UTF-16 names, and a
        // UTF-8 file only "utf-8".
        if (m_utf16 ? !utf16 : !SameLetters(*encoding, "utf-8"))
            throw EXmlFormat(QStringLiteral("不支持的编码：") + Text(*encoding));
    }
    const std::optional<std::string_view> standalone = pseudo("standalone");
    if (standalone && *standalone != "yes" && *standalone != "no")
        Fail(QStringLiteral("XML声明无效"));
    blanks();
    if (k != body.size())
        Fail(QStringLiteral("XML声明无效"));
}

std::optional<TXmlScanner::TToken> TXmlScanner::Token()
{
    const size_t i = m_pos;
    const bool first = !m_started;
    // Next calls this only with m_pos inside the buffer, so the first byte can be read without At.
    if (m_buf[i] != '<')
        return Characters(i);
    const char next = At(i + 1);
    if (next == '?') {
        const size_t targetEnd = Name(i + 2);
        const std::string_view target = std::string_view(m_buf).substr(i + 2, targetEnd - i - 2);
        const size_t end = Find("?>", targetEnd);
        // Between the target and its data there must be a blank, unless "?>" follows the target at
        // once.
        if (end != targetEnd && !IsBlank(m_buf[targetEnd]))
            Fail(QStringLiteral("处理指令无效"));
        // Any case of "xml" is refused as a target, except a lower-case declaration that is the
        // very first token. Blank text before it sets m_started too, so that text is enough to
        // refuse it.
        if (target.find(':') != std::string_view::npos || (SameLetters(target, "xml") && (target != "xml" || !first)))
            Fail(QStringLiteral("处理指令无效"));
        if (target == "xml")
            Declaration(std::string_view(m_buf).substr(targetEnd, end - targetEnd));
        m_pos = end + 2;
        return std::nullopt;
    }
    if (next == '!') {
        if (StartsWith(i, "<!--")) {
            // No "--" inside a comment, nor a "-" just before its end.
            const size_t dashes = Find("--", i + 4);
            // The first "--" after the opening must end the comment. For example, "<!-- a - b -->"
            // passes and "<!-- a -- b -->" fails.
            if (At(dashes + 2) != '>')
                Fail(QStringLiteral("注释无效"));
            m_pos = dashes + 3;
            return std::nullopt;
        }
        if (StartsWith(i, "<![CDATA[")) {
            const size_t end = Find("]]>", i + 9);
            // CDATA counts as text, so it is refused outside the root. Its content is taken as
            // written, with only line ends normalised.
            if (m_depth == 0)
                Fail(QStringLiteral("根元素之外有文字"));
            m_text = std::string_view(m_buf).substr(i + 9, end - i - 9);
            if (m_text.find('\r') != std::string_view::npos) {
                m_decoded.clear();
                AppendLines(m_decoded, m_text);
                m_text = m_decoded;
            }
            m_pos = end + 3;
            return TToken::Text;
        }
        // DOCTYPE is refused before anything in it is read, so no entity or internal subset is
        // ever handled.
        if (StartsWith(i, "<!DOCTYPE"))
            throw EXmlFormat(QStringLiteral("含有DOCTYPE"));
        Fail(QStringLiteral("无效的标记"));
    }
    if (next == '/')
        return EndTag(i);
    return StartTag(i);
}

TXmlScanner::TToken TXmlScanner::Characters(size_t i)
{
    // Text runs to the next '<'. Without one it may go on, unless the file has ended, as on Next's
    // last pass.
    const void* lt = std::memchr(m_buf.data() + i, '<', m_buf.size() - i);
    if (!lt && !m_eof)
        throw TNeedMore{};
    const size_t end = lt ? static_cast<size_t>(static_cast<const char*>(lt) - m_buf.data()) : m_buf.size();
    const std::string_view raw = std::string_view(m_buf).substr(i, end - i);
    // Blank text may stand outside the root. It points straight into m_buf when it holds no CR.
    if (IsBlank(raw) && raw.find('\r') == std::string_view::npos) {
        m_text = raw;
    } else if (IsBlank(raw)) {
        m_decoded.clear();
        AppendLines(m_decoded, raw);
        m_text = m_decoded;
    } else {
        // Text that is not blank must be inside the root and may not hold "]]>". Its references
        // are then resolved and its line ends normalised.
        if (m_depth == 0)
            Fail(QStringLiteral("根元素之外有文字"));
        if (raw.find("]]>") != std::string_view::npos)
            Fail(QStringLiteral("文字中有]]>"));
        m_decoded.clear();
        Decode(raw, m_decoded, kLines);
        m_text = m_decoded;
    }
    m_pos = end;
    return TToken::Text;
}

TXmlScanner::TToken TXmlScanner::EndTag(size_t i)
{
    // Blanks may come after the name of an end tag but nothing else.
    const size_t nameEnd = Name(i + 2);
    const size_t k = Blanks(nameEnd);
    if (m_buf[k] != '>')
        Fail(QStringLiteral("结束标记无效"));
    const std::string_view name = std::string_view(m_buf).substr(i + 2, nameEnd - i - 2);
    // The name is compared as written, prefix included, with the innermost open element.
    if (m_depth == 0 || name != m_open[m_depth - 1].name)
        Fail(QStringLiteral("结束标记") + Text(name) + QStringLiteral("与开始标记不符"));
    m_pos = k + 1;
    Pop();
    return TToken::End;
}

TXmlScanner::TToken TXmlScanner::StartTag(size_t i)
{
    // Parses the whole tag before changing any state it keeps between tokens. Every TNeedMore
    // point comes before m_pos moves and before the first Bind, so a retried tag never binds
    // twice.
    const size_t nameEnd = Name(i + 1);
    m_name = std::string_view(m_buf).substr(i + 1, nameEnd - i - 1);
    m_attrs.clear();
    m_decoded.clear();
    m_decodedAt.clear();
    bool empty = false;
    size_t k = nameEnd;
    for (;;) {
        // `before` shows whether Blanks moved. An attribute straight after the name or after a
        // quote fails.
        const size_t before = k;
        k = Blanks(k);
        const char c = m_buf[k];
        if (c == '>') {
            ++k;
            break;
        }
        if (c == '/') {
            if (At(k + 1) != '>')
                Fail(QStringLiteral("开始标记无效"));
            k += 2;
            empty = true;
            break;
        }
        if (k == before)
            Fail(QStringLiteral("属性之前缺少空白"));
        const size_t attrEnd = Name(k);
        TXmlAttribute a;
        a.name = std::string_view(m_buf).substr(k, attrEnd - k);
        k = Blanks(attrEnd);
        if (m_buf[k] != '=')
            Fail(QStringLiteral("属性") + Text(a.name) + QStringLiteral("缺少="));
        k = Blanks(k + 1);
        const char quote = m_buf[k];
        if (quote != '\'' && quote != '"')
            Fail(QStringLiteral("属性") + Text(a.name) + QStringLiteral("的值缺少引号"));
        ++k;
        // The value ends at the next byte equal to its opening quote. Without one in the buffer
        // the tag is retried after a refill.
        const void* close = std::memchr(m_buf.data() + k, quote, m_buf.size() - k);
        if (!close)
            throw TNeedMore{};
        const size_t valueEnd = static_cast<size_t>(static_cast<const char*>(close) - m_buf.data());
        const std::string_view raw = std::string_view(m_buf).substr(k, valueEnd - k);
        if (std::memchr(raw.data(), '<', raw.size()))
            Fail(QStringLiteral("属性") + Text(a.name) + QStringLiteral("的值含有<"));
        // A namespace is the value normalised, as a conforming reader has it; other values keep
        // a literal TAB, CR or LF, which the other invoicing points write and mean.
        const bool binding = a.name.substr(0, 5) == "xmlns" && (a.name.size() == 5 || a.name[5] == ':');
        // A binding is normalised only when it holds a reference or a TAB, CR or LF. Otherwise raw
        // is already its normalised form. Other values are decoded only for their references.
        if (std::memchr(raw.data(), '&', raw.size()) || (binding && raw.find_first_of("\t\r\n") != std::string_view::npos)) {
            const size_t from = m_decoded.size();
            Decode(raw, m_decoded, binding ? kSpaces : kKeep);
            // Only an index and a span are kept here, because m_decoded may reallocate as later
            // values are appended.
            m_decodedAt.emplace_back(m_attrs.size(), std::make_pair(from, m_decoded.size() - from));
        } else {
            a.value = raw;
        }
        k = valueEnd + 1;
        m_attrs.push_back(a);
    }
    // Values with references point into m_decoded only now that it no longer grows.
    for (const auto& [attr, span] : m_decodedAt)
        m_attrs[attr].value = std::string_view(m_decoded).substr(span.first, span.second);
    CheckAttributeNames();
    // A second element at top level is refused.
    if (m_depth == 0 && m_rootDone)
        Fail(QStringLiteral("根元素之后还有元素"));
    if (m_depth >= kMaxDepth)
        Fail(QStringLiteral("元素嵌套过深"));

    // Namespaces declared here, then the element's and its attributes' prefixes.
    const size_t bindingsBefore = m_bindings.size();
    // Drops the bindings this tag added, then fails.
    const auto refuse = [&](const QString& why) {
        Unbind(bindingsBefore);
        Fail(why);
    };
    for (TXmlAttribute& a : m_attrs) {
        Split(a.name, a.prefix, a.local);
        if (a.name != "xmlns" && a.prefix != "xmlns")
            continue;
        // xml and xmlns keep their own namespaces, and a prefix cannot be bound to nothing.
        const std::string_view bound = a.name == "xmlns" ? std::string_view() : a.local;
        // Refused: binding the xmlns prefix; binding its namespace; xml with another namespace, or
        // another prefix with the xml namespace; and a named prefix with an empty value. xmlns=""
        // is accepted and makes the default namespace empty.
        if (bound == "xmlns" || a.value == kXmlnsNs || (bound == "xml") != (a.value == kXmlNs) ||
            (!bound.empty() && a.value.empty()))
            refuse(QStringLiteral("命名空间声明无效：") + Text(a.name));
        Bind(bound, a.value);
    }
    std::string_view prefix;
    Split(m_name, prefix, m_local);
    m_ns = NamespaceOf(prefix);
    // Names are split only after the declarations are bound, so an element may use a prefix
    // declared on its own tag.
    if ((!prefix.empty() && m_ns.empty()) || prefix == "xmlns")
        refuse(QStringLiteral("前缀") + Text(prefix) + QStringLiteral("没有声明"));
    try {
        CheckAttributeNamespaces();
    } catch (const EXmlFormat&) {
        Unbind(bindingsBefore);
        throw;
    }

    // m_open only grows. Its entries are reused by depth, and assign keeps each name's capacity.
    if (m_open.size() <= m_depth)
        m_open.resize(m_depth + 1);
    m_open[m_depth].name.assign(m_name);
    m_open[m_depth].bindings = bindingsBefore;
    ++m_depth;
    // m_pos moves only once the whole tag is accepted.
    m_pos = k;
    m_pendingEnd = empty;
    return TToken::Start;
}

void TXmlScanner::CheckAttributeNames()
{
    // This checks duplicate qualified names. Two prefixes for one namespace are left to
    // CheckAttributeNamespaces.
    const size_t n = m_attrs.size();
    if (n <= 8) {
        for (size_t a = 1; a < n; ++a)
            for (size_t b = 0; b < a; ++b)
                if (m_attrs[a].name == m_attrs[b].name)
                    Fail(QStringLiteral("属性") + Text(m_attrs[a].name) + QStringLiteral("重复"));
        return;
    }
    // The table is a power of two and at least twice the count. For example, 20 attributes give 64
    // slots, so probing always finds a free slot.
    size_t size = 16;
    while (size < n * 2)
        size *= 2;
    m_slots.assign(size, -1);
    // Cheap to compute and spread enough for attribute names; equal names always meet.
    const auto hash = [](std::string_view name) {
        // The hash mixes the length with up to the last eight bytes. Names are compared whole, so
        // a collision only costs another probe.
        size_t h = name.size();
        for (size_t i = 0; i < name.size() && i < 8; ++i)
            h = h * 131 + static_cast<unsigned char>(name[name.size() - 1 - i]);
        return h;
    };
    for (size_t a = 0; a < n; ++a) {
        // Linear probing. Meeting a slot that holds an equal name means a duplicate.
        for (size_t s = hash(m_attrs[a].name) & (size - 1);; s = (s + 1) & (size - 1)) {
            if (m_slots[s] < 0) {
                m_slots[s] = static_cast<int>(a);
                break;
            }
            if (m_attrs[static_cast<size_t>(m_slots[s])].name == m_attrs[a].name)
                Fail(QStringLiteral("属性") + Text(m_attrs[a].name) + QStringLiteral("重复"));
        }
    }
}

void TXmlScanner::CheckAttributeNamespaces()
{
    // Two prefixes of one namespace make the same attribute: sorted by namespace and local name,
    // such a pair lies side by side.
    std::vector<std::pair<std::pair<std::string_view, std::string_view>, size_t>> named;
    // Unprefixed attributes have no namespace and were already compared by name, so only prefixed
    // ones are gathered.
    for (size_t n = 0; n < m_attrs.size(); ++n) {
        const TXmlAttribute& a = m_attrs[n];
        if (a.prefix.empty() || a.prefix == "xmlns")
            continue;
        const std::string_view ns = NamespaceOf(a.prefix);
        if (ns.empty())
            Fail(QStringLiteral("前缀") + Text(a.prefix) + QStringLiteral("没有声明"));
        named.push_back({{ns, a.local}, n});
    }
    if (named.size() < 2)
        return;
    // Pairs of views are sorted by namespace, then by local name. For example, a:x and b:x with a
    // and b bound to one namespace end up next to each other.
    std::sort(named.begin(), named.end());
    for (size_t i = 1; i < named.size(); ++i)
        if (named[i].first == named[i - 1].first)
            Fail(QStringLiteral("属性") + Text(m_attrs[named[i].second].name) + QStringLiteral("重复"));
}

void TXmlScanner::Pop()
{
    // Removes the bindings the closing element declared. Depth zero means the root has ended,
    // after which Next accepts the end of the file.
    --m_depth;
    Unbind(m_open[m_depth].bindings);
    if (m_depth == 0)
        m_rootDone = true;
}

// Blank text holds only the four XML white-space characters. An empty text is blank too.
bool TXmlScanner::TextIsBlank() const { return IsBlank(m_text); }
