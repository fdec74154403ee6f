#include "util/json/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <iterator>
#include <vector>

namespace JSON {

namespace {

// Writing

const char hexDigits[] = "0123456789abcdef";

// The text being written: room is made in large steps and written through a pointer, so that
// the many small pieces of a document cost no call into the array each.
class Writer
{
public:
    explicit Writer(QByteArray &text)
        : m_text(text)
        , m_used(text.size())
    {
    }
    ~Writer() { m_text.resize(m_used); }

    // Room for n more bytes at the end; commit() says where the writing stopped.
    char *room(int n)
    {
        if (m_text.size() - m_used < n)
            m_text.resize(qMax(m_used + n, m_text.size() < 1024 ? 1024 : 2 * m_text.size()));
        return m_text.data() + m_used;
    }
    void commit(const char *end) { m_used = int(end - m_text.constData()); }

    void put(char c) { *room(1) = c, ++m_used; }
    void put(const char *bytes, int n)
    {
        memcpy(room(n), bytes, size_t(n));
        m_used += n;
    }
    template<int N>
    void put(const char (&literal)[N])
    {
        put(literal, N - 1);
    }

private:
    QByteArray &m_text;
    int m_used;
};

// A number as Qt's writer gives it: every number is a double there; whole ones below 2^64
// without an exponent, the others in the shortest form that reads back to the same double.
void appendNumber(Writer &out, double number)
{
    if (!std::isfinite(number)) {
        out.put("null");
        return;
    }
    const double magnitude = std::fabs(number);
    const bool whole = number == std::trunc(number);
    if (whole && magnitude <= 9007199254740992.0) {
        // Every such whole number is a double of its own: its digits are the shortest form.
        char *at = out.room(24);
        out.commit(std::to_chars(at, at + 24, qint64(number)).ptr);
        return;
    }
    const QByteArray text = QByteArray::number(
        number, whole && magnitude < 18446744073709551616.0 ? 'f' : 'g', QLocale::FloatingPointShortest);
    out.put(text.constData(), text.size());
}

// The text's UTF-16 units as UTF-8 between quotes, escaped as Qt's writer escapes them:
// the quote, the backslash and the control characters (the five with short forms by those),
// and lone surrogates as \u escapes.
void appendString(Writer &writer, const QString &string)
{
    const ushort *p = reinterpret_cast<const ushort *>(string.constData());
    const ushort *const end = p + string.size();
    // At most six bytes a unit (\u0000), and the quotes.
    char *out = writer.room(6 * string.size() + 2);
    *out++ = '"';
    while (p != end) {
        const ushort unit = *p++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != '"' && unit != '\\') {
                *out++ = char(unit);
                continue;
            }
            *out++ = '\\';
            switch (unit) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigits[unit >> 4];
                *out++ = hexDigits[unit & 0xf];
                break;
            }
        } else if (unit < 0x800) {
            *out++ = char(0xc0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if ((unit < 0xd800 || unit > 0xdfff) && unit != 0xfeff) {
            // (A raw byte-order mark is dropped by Qt's reader wherever it stands: escaped below.)
            *out++ = char(0xe0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3f));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (unit < 0xdc00 && p != end && *p >= 0xdc00 && *p <= 0xdfff) {
            const uint code = 0x10000 + ((uint(unit) - 0xd800) << 10) + (uint(*p++) - 0xdc00);
            *out++ = char(0xf0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3f));
            *out++ = char(0x80 | ((code >> 6) & 0x3f));
            *out++ = char(0x80 | (code & 0x3f));
        } else {
            *out++ = '\\';
            *out++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *out++ = hexDigits[(unit >> shift) & 0xf];
        }
    }
    *out++ = '"';
    writer.commit(out);
}

// What the fast forms do not cover goes through Qt's own conversion of one value.
void appendThroughDocument(Writer &out, const QVariant &value)
{
    // Inside a list, as the document converts the values of its containers.
    const QByteArray array
        = QJsonDocument(QJsonArray::fromVariantList(QVariantList {value})).toJson(QJsonDocument::Compact);
    out.put(array.constData() + 1, array.size() - 2);
}

void appendValue(Writer &out, const QVariant &value);

void appendMap(Writer &out, const QVariantMap &map, const QVariant &value)
{
    // A map that holds a key twice (QMap::insertMulti) keeps one of its values in Qt's form.
    const QString *previous = nullptr;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (previous && *previous == it.key()) {
            appendThroughDocument(out, value);
            return;
        }
        previous = &it.key();
    }
    out.put('{');
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            out.put(',');
        first = false;
        appendString(out, it.key());
        out.put(':');
        appendValue(out, it.value());
    }
    out.put('}');
}

void appendValue(Writer &out, const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out.put("null");
        return;
    case QMetaType::Bool:
        if (value.toBool())
            out.put("true");
        else
            out.put("false");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        appendNumber(out, value.toDouble());
        return;
    case QMetaType::QString:
        appendString(out, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QVariantMap:
        appendMap(out, *static_cast<const QVariantMap *>(value.constData()), value);
        return;
    case QMetaType::QVariantList: {
        out.put('[');
        bool first = true;
        for (const QVariant &element : *static_cast<const QVariantList *>(value.constData())) {
            if (!first)
                out.put(',');
            first = false;
            appendValue(out, element);
        }
        out.put(']');
        return;
    }
    case QMetaType::QStringList: {
        out.put('[');
        bool first = true;
        for (const QString &element : *static_cast<const QStringList *>(value.constData())) {
            if (!first)
                out.put(',');
            first = false;
            appendString(out, element);
        }
        out.put(']');
        return;
    }
    case QMetaType::QJsonValue:
        if (static_cast<const QJsonValue *>(value.constData())->isNull()) {
            out.put("null");
            return;
        }
        break;
    default:
        break;
    }
    appendThroughDocument(out, value);
}

// Reading

// Qt's reader refuses deeper documents.
const int nestingLimit = 1024;

class Reader
{
public:
    Reader(const char *begin, const char *end)
        : m_begin(begin)
        , m_p(begin)
        , m_end(end)
    {
    }

    QVariant document()
    {
        // One byte order mark may lead the text.
        if (m_end - m_p >= 3 && m_p[0] == '\xef' && m_p[1] == '\xbb' && m_p[2] == '\xbf')
            m_p += 3;
        skipSpace();
        if (m_p == m_end || (*m_p != '[' && *m_p != '{'))
            return fail(QJsonParseError::IllegalValue);
        QVariant value;
        if (!readValue(value))
            return QVariant();
        skipSpace();
        if (m_p != m_end)
            return fail(QJsonParseError::GarbageAtEnd);
        return value;
    }

    QString errorText() const
    {
        if (m_duplicate)
            return QStringLiteral("duplicate key");
        QJsonParseError error;
        error.error = m_error;
        error.offset = int(m_p - m_begin);
        return error.errorString();
    }

private:
    QVariant fail(QJsonParseError::ParseError error)
    {
        if (m_error == QJsonParseError::NoError && !m_duplicate)
            m_error = error;
        return QVariant();
    }
    bool failed(QJsonParseError::ParseError error)
    {
        fail(error);
        return false;
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool readValue(QVariant &value)
    {
        switch (*m_p) {
        case '{':
            return readObject(value);
        case '[':
            return readArray(value);
        case '"': {
            ++m_p;
            QString string;
            if (!readString(string))
                return false;
            value = QVariant(std::move(string));
            return true;
        }
        case 't':
            return readWord("true", QVariant(true), value);
        case 'f':
            return readWord("false", QVariant(false), value);
        case 'n':
            return readWord("null", QVariant::fromValue(nullptr), value);
        default:
            return readNumber(value);
        }
    }

    bool readWord(const char *word, const QVariant &meaning, QVariant &value)
    {
        const size_t length = qstrlen(word);
        if (size_t(m_end - m_p) < length || memcmp(m_p, word, length) != 0)
            return failed(QJsonParseError::IllegalValue);
        m_p += length;
        value = meaning;
        return true;
    }

    bool enter()
    {
        if (++m_depth > nestingLimit)
            return failed(QJsonParseError::DeepNesting);
        ++m_p;
        skipSpace();
        return true;
    }

    bool readObject(QVariant &value)
    {
        if (!enter())
            return false;
        QVariantMap map;
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            --m_depth;
            value = QVariant(std::move(map));
            return true;
        }
        for (;;) {
            if (m_p == m_end || *m_p != '"')
                return failed(m_p != m_end && map.isEmpty() ? QJsonParseError::UnterminatedObject
                                                            : QJsonParseError::MissingObject);
            ++m_p;
            QString key;
            if (!readString(key))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                return failed(QJsonParseError::MissingNameSeparator);
            ++m_p;
            skipSpace();
            if (m_p == m_end)
                return failed(QJsonParseError::MissingObject);
            QVariant element;
            if (!readValue(element))
                return false;
            // Keys mostly come in order (writers sort them): a key past the map's last one goes
            // at its end, where it cannot be a repeat. Otherwise the size tells whether it was new.
            if (map.isEmpty() || std::prev(map.cend()).key() < key) {
                map.insert(map.cend(), key, element);
            } else {
                const int before = map.size();
                map.insert(key, element);
                if (map.size() == before) {
                    m_duplicate = true;
                    return false;
                }
            }
            skipSpace();
            if (m_p == m_end)
                return failed(QJsonParseError::UnterminatedObject);
            if (*m_p == ',') {
                ++m_p;
                skipSpace();
                continue;
            }
            if (*m_p != '}')
                return failed(QJsonParseError::UnterminatedObject);
            ++m_p;
            --m_depth;
            value = QVariant(std::move(map));
            return true;
        }
    }

    bool readArray(QVariant &value)
    {
        if (!enter())
            return false;
        QVariantList list;
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            --m_depth;
            value = QVariant(std::move(list));
            return true;
        }
        for (;;) {
            if (m_p == m_end)
                return failed(QJsonParseError::UnterminatedArray);
            QVariant element;
            if (!readValue(element))
                return false;
            list.append(std::move(element));
            skipSpace();
            if (m_p == m_end)
                return failed(QJsonParseError::UnterminatedArray);
            if (*m_p == ',') {
                ++m_p;
                skipSpace();
                if (m_p == m_end || *m_p == ']')
                    return failed(QJsonParseError::MissingObject);
                continue;
            }
            if (*m_p != ']')
                return failed(QJsonParseError::MissingValueSeparator);
            ++m_p;
            --m_depth;
            value = QVariant(std::move(list));
            return true;
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Qt's number: an optional minus, a zero or a run of digits (possibly none), a point and
    // digits, an exponent; what it reads must then convert as a whole.
    bool readNumber(QVariant &value)
    {
        const char *const start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        const char *const digits = m_p;
        if (m_p != m_end && *m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        bool whole = true;
        if (m_p != m_end && *m_p == '.') {
            whole = false;
            ++m_p;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '-' || *m_p == '+'))
                ++m_p;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (whole && m_p != digits) {
            qint64 integer = 0;
            const auto result = std::from_chars(start, m_p, integer);
            if (result.ec == std::errc() && result.ptr == m_p) {
                value = QVariant(qlonglong(integer));
                return true;
            }
        }
        bool ok = false;
        const double number = QByteArray::fromRawData(start, int(m_p - start)).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return failed(QJsonParseError::IllegalNumber);
        // A whole number that fits 64 bits is an integer in Qt's reader, whatever its form.
        if (number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            value = QVariant(qlonglong(number));
        else
            value = QVariant(number);
        return true;
    }

    // Short ASCII texts come back again and again (keys above all, and values such as types and
    // names): the last text of each slot is kept, and a text met again shares it rather than
    // being allocated anew.
    QString plainText(const char *text, int length)
    {
        if (length == 0 || length > maxSharedLength || m_end - m_begin < minSharingText)
            return QString::fromLatin1(text, length);
        if (m_shared.empty())
            m_shared.resize(sharedSlots);
        quint32 hash = 2166136261u;
        for (int i = 0; i < length; ++i)
            hash = (hash ^ uchar(text[i])) * 16777619u;
        Shared &slot = m_shared[hash % sharedSlots];
        if (slot.hash == hash && slot.bytes.size() == length
            && memcmp(slot.bytes.constData(), text, size_t(length)) == 0)
            return slot.text;
        slot.hash = hash;
        slot.bytes = QByteArray(text, length);
        slot.text = QString::fromLatin1(text, length);
        return slot.text;
    }

    // The string after its opening quote; m_p ends past the closing quote.
    bool readString(QString &string)
    {
        const char *const start = m_p;
        // Plain ASCII, the common case, converts in one go.
        while (m_p != m_end && *m_p != '"' && *m_p != '\\' && uchar(*m_p) < 0x80)
            ++m_p;
        if (m_p == m_end)
            return failed(QJsonParseError::UnterminatedString);
        if (*m_p == '"') {
            string = plainText(start, int(m_p - start));
            ++m_p;
            return true;
        }
        QVarLengthArray<ushort, 256> units;
        for (const char *p = start; p != m_p; ++p)
            units.append(ushort(uchar(*p)));
        while (m_p != m_end) {
            const uchar c = uchar(*m_p);
            if (c == '"') {
                ++m_p;
                string = QString(reinterpret_cast<const QChar *>(units.constData()), units.size());
                return true;
            }
            if (c == '\\') {
                if (!readEscape(units))
                    return false;
                continue;
            }
            if (c < 0x80) {
                units.append(c);
                ++m_p;
                continue;
            }
            uint code = 0;
            if (!readUtf8(code))
                return failed(QJsonParseError::IllegalUTF8String);
            if (code < 0x10000) {
                units.append(ushort(code));
            } else {
                units.append(ushort(0xd800 + ((code - 0x10000) >> 10)));
                units.append(ushort(0xdc00 + ((code - 0x10000) & 0x3ff)));
            }
        }
        return failed(QJsonParseError::UnterminatedString);
    }

    bool readEscape(QVarLengthArray<ushort, 256> &units)
    {
        ++m_p;
        if (m_p == m_end)
            return failed(QJsonParseError::UnterminatedString);
        const char c = *m_p++;
        switch (c) {
        case 'b':
            units.append('\b');
            return true;
        case 'f':
            units.append('\f');
            return true;
        case 'n':
            units.append('\n');
            return true;
        case 'r':
            units.append('\r');
            return true;
        case 't':
            units.append('\t');
            return true;
        case 'u': {
            if (m_end - m_p < 4)
                return failed(QJsonParseError::IllegalEscapeSequence);
            uint unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexDigitValue(m_p[i]);
                if (digit < 0)
                    return failed(QJsonParseError::IllegalEscapeSequence);
                unit = unit * 16 + uint(digit);
            }
            m_p += 4;
            units.append(ushort(unit));
            return true;
        }
        default:
            if (uchar(c) >= 0x80) {
                // Qt's reader takes an escaped byte of a UTF-8 sequence as a negative character
                // and writes it as the two units of a surrogate pair: read it the same way.
                const uint code = uint(int(static_cast<signed char>(c)));
                units.append(ushort((code >> 10) + 0xd7c0));
                units.append(ushort((code % 0x400) + 0xdc00));
                return true;
            }
            // Any other escaped character stands for itself.
            units.append(uchar(c));
            return true;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes: no overlong forms, no surrogates,
    // nothing past U+10FFFF.
    bool readUtf8(uint &code)
    {
        const uchar lead = uchar(*m_p);
        int more = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1;
            code = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2;
            code = lead & 0x0f;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3;
            code = lead & 0x07;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (m_end - m_p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const uchar next = uchar(m_p[i]);
            if (next < low || next > high)
                return false;
            low = 0x80;
            high = 0xbf;
            code = (code << 6) | (next & 0x3f);
        }
        m_p += more + 1;
        return true;
    }

    static constexpr int maxSharedLength = 48;
    static constexpr quint32 sharedSlots = 512;
    struct Shared
    {
        quint32 hash = 0;
        QByteArray bytes;
        QString text;
    };
    // Texts too short to repeat much share nothing.
    static constexpr qptrdiff minSharingText = 4096;
    std::vector<Shared> m_shared;

    const char *const m_begin;
    const char *m_p;
    const char *const m_end;
    int m_depth = 0;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
    bool m_duplicate = false;
};

} // namespace

void appendCompact(QByteArray &text, const QVariant &value)
{
    Writer writer(text);
    appendValue(writer, value);
}

QVariant readText(const QByteArray &text, QString *errorText)
{
    Reader reader(text.constData(), text.constData() + text.size());
    QVariant value = reader.document();
    if (!value.isValid() && errorText)
        *errorText = reader.errorText();
    return value;
}

} // namespace JSON
