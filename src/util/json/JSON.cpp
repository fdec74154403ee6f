#include "util/json/JSON.h"
#include "LibraryLogging.h"
#include "util/json/JsonText.h"

#include "util/core/SecretKeys.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <vector>

namespace JSON {

namespace {

// Map, list and string list go through the document as they are; anything else is
// wrapped in a one-element list, whose brackets are cut off afterwards.
bool isContainer(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return true;
    default:
        return false;
    }
}

QJsonDocument toDocument(const QVariant &value)
{
    if (isContainer(value))
        return QJsonDocument::fromVariant(value);
    return QJsonDocument::fromVariant(QVariantList {value});
}

QVariant parseDocument(const QByteArray &document, const QByteArray &shown)
{
    QString errorText;
    QVariant parsed = readText(document, &errorText);
    if (parsed.isValid())
        return parsed;
    qCWarning(lcLibrary).noquote() << "JSON - parse error:" << errorText << QString::fromUtf8(maskedForLog(shown));
    return QVariant();
}

// Moves p past the JSON string whose opening quote lies just before it; false when the
// string never ends.
// The key as Qt's reader compares it: for Qt, a key holding a raw NUL byte equals any key of
// the same length that matches it up to that NUL, and two such objects as values leak. Escaped
// NULs are compared alike, which refuses a little more than Qt needs.
QString comparedKey(QString key)
{
    const int nul = key.indexOf(QChar(0));
    if (nul < 0)
        return key;
    const int length = key.size();
    key.truncate(nul + 1);
    return key + QString::number(length);
}

bool skipString(const char *&p, const char *end)
{
    while (p != end) {
        const char c = *p++;
        if (c == '"')
            return true;
        if (c == '\\') {
            if (p == end)
                return false;
            ++p;
        }
    }
    return false;
}

// The text of a key between its quotes, with its escapes resolved as Qt's reader resolves
// them ("\\u0061" and "a" are the same key). Bytes that are no UTF-8 become U+FFFD, which
// can only make two keys equal that Qt would take apart; Qt refuses such text anyway.
QString keyText(const char *begin, const char *end)
{
    QString key;
    const char *run = begin;
    const char *p = begin;
    while (p != end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        key += QString::fromUtf8(run, int(p - run));
        if (++p == end)
            break;
        const char c = *p++;
        switch (c) {
        case 'b':
            key += QLatin1Char('\b');
            break;
        case 'f':
            key += QLatin1Char('\f');
            break;
        case 'n':
            key += QLatin1Char('\n');
            break;
        case 'r':
            key += QLatin1Char('\r');
            break;
        case 't':
            key += QLatin1Char('\t');
            break;
        case 'u': {
            int unit = 0;
            int digits = 0;
            for (; digits < 4 && p + digits != end && hexDigitValue(p[digits]) >= 0; ++digits)
                unit = unit * 16 + hexDigitValue(p[digits]);
            if (digits == 4) {
                key += QChar(ushort(unit));
                p += 4;
            } else {
                key += QLatin1String("\\u");
            }
            break;
        }
        default:
            key += QLatin1Char(c);
            break;
        }
        run = p;
    }
    key += QString::fromUtf8(run, int(end - run));
    return key;
}

const qint64 exactLimit = Q_INT64_C(1) << 53;

std::atomic<qint64> maskedPeak {0};

bool checkTypes(const QVariant &value, bool secret)
{
    // A value kept under a secret key is named by its type only.
    auto shown = [&]() { return secret ? QVariant(Util::secretMask()) : value; };

    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    case QMetaType::LongLong: {
        const qint64 number = value.toLongLong();
        if (number < -exactLimit || number > exactLimit)
            qCWarning(lcLibrary)
                << "JSON - longlong values larger than 2^53 might lose precision when converted to string";
        return true;
    }
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(exactLimit))
            qCWarning(lcLibrary)
                << "JSON - ulonglong values larger than 2^53 might lose precision when converted to string";
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!checkTypes(it.value(), secret || Util::isSecretKey(it.key())))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant &element : list) {
            if (!checkTypes(element, secret))
                return false;
        }
        return true;
    }
    case QMetaType::QStringList:
        return true;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        qCWarning(lcLibrary) << "JSON - raw date time!" << value.typeName() << shown();
        return false;
    default:
        qCWarning(lcLibrary) << "JSON - unsupported type!" << value.typeName() << shown();
        return false;
    }
}

// A key whose value the object's other members make a secret: a described setting of a password
// ("password": true) or a setting named by its "key" ({"key": "db-password", "value": ...}).
bool describesSecret(const QJsonObject &object)
{
    const QJsonValue password = object.value(QLatin1String("password"));
    const QJsonValue key = object.value(QLatin1String("key"));
    return (password.isBool() && password.toBool()) || (key.isString() && Util::isSecretKey(key.toString()));
}

QJsonValue maskValue(const QJsonValue &value, bool &changed)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        const bool described = describesSecret(object);
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (Util::isSecretKey(it.key()) || (described && isPropertyValueKey(it.key()))) {
                it.value() = QJsonValue(Util::secretMask());
                changed = true;
            } else if (it.value().isObject() || it.value().isArray()) {
                it.value() = maskValue(it.value(), changed);
            }
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it) {
            const QJsonValue element = *it;
            if (element.isObject() || element.isArray())
                *it = maskValue(element, changed);
        }
        return array;
    }
    return value;
}

// A stretch of the text to show as the mask: as a JSON string, or bare.
struct MaskedRange
{
    int start;
    int end;
    bool asString;
};

bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.'
        || u == '-';
}

bool isSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

bool isOpening(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('{') || c == QLatin1Char('[');
}

// For text that is not a whole JSON document (cut short, refused for a repeated key, a bare
// string, an error page, a form or a header block): finds every "\"key\": value", "key=value"
// and "key: value" whose key is secret, as far as the pair can be recognised. A quoted key is
// compared with its escapes resolved, as a JSON reader would see it. An object or array under
// a secret key is masked whole. After a key the value is read again for keys: a bare word may
// be the key of the next pair ("password= token: ..."), and in a document cut short a key
// inside a string may have taken the quote that opens the next key.
//
// Every position is looked at about once: the end of a string is found once for all the
// escaped quotes inside it, and a bare value's end once for the words inside it. Only nested
// secret records are read more than once; a text built to make that costly runs out of its
// budget of steps and is masked from there to its end.
class PairScanner
{
public:
    explicit PairScanner(const QString &text)
        : m_text(text)
        , m_size(text.size())
        , m_budget(16 * qint64(text.size()) + 4096)
    {
    }

    QVector<MaskedRange> run()
    {
        int pos = 0;
        while (pos < m_size && m_budget >= 0)
            pos = step(pos);
        if (m_budget < 0)
            add(qMin(pos, m_size), m_size, false);
        return m_ranges;
    }

private:
    bool at(int i, char c) const { return i < m_size && m_text.at(i) == QLatin1Char(c); }

    // From a possible key at pos to where the scan goes on.
    int step(int pos)
    {
        const QChar c = m_text.at(pos);
        if (c == QLatin1Char('"')) {
            const int close = closingQuote(pos);
            if (close < m_size) {
                const int separator = separatorAfter(close + 1);
                if (separator >= 0) {
                    const QByteArray raw = m_text.mid(pos + 1, close - pos - 1).toUtf8();
                    m_budget -= raw.size();
                    return pair(keyText(raw.constData(), raw.constData() + raw.size()), true, separator + 1);
                }
            }
            return pos + 1;
        }
        if (isWordChar(c) && (pos == 0 || !isWordChar(m_text.at(pos - 1)))) {
            int word = pos;
            while (word < m_size && isWordChar(m_text.at(word)))
                ++word;
            m_budget -= word - pos;
            int after = word;
            if (at(after, '\''))
                ++after;
            const int separator = separatorAfter(after);
            if (separator >= 0)
                return pair(m_text.mid(pos, word - pos), false, separator + 1);
            return word;
        }
        return pos + 1;
    }

    // The position of ':' or '=' after optional white space from `from`, or -1.
    int separatorAfter(int from)
    {
        if (from == m_lastSeparatorFrom)
            return m_lastSeparator;
        int i = from;
        while (i < m_size && isSpace(m_text.at(i)))
            ++i;
        m_budget -= i - from;
        m_lastSeparatorFrom = from;
        m_lastSeparator = (at(i, ':') || at(i, '=')) ? i : -1;
        return m_lastSeparator;
    }

    // Masks the value of a secret key; returns where the scan goes on: the value's start.
    int pair(const QString &key, bool quoted, int afterSeparator)
    {
        int value = afterSeparator;
        while (value < m_size && (at(value, ' ') || at(value, '\t')))
            ++value;
        m_budget -= value - afterSeparator;
        if (!Util::isSecretKey(key))
            return value;
        m_budget -= key.size();
        const int end = valueEnd(value, key.contains(QLatin1String("authorization"), Qt::CaseInsensitive));
        if (end > value)
            add(value, end, quoted || isOpening(m_text.at(value)));
        return value;
    }

    // The closing quote of the string opened at p, or the text's size when it never ends. The
    // quotes escaped inside it end where it ends.
    int closingQuote(int p)
    {
        if (p >= m_stringStart && p < m_stringClose)
            return m_stringClose;
        int i = p + 1;
        while (i < m_size && !at(i, '"'))
            i += at(i, '\\') ? 2 : 1;
        i = qMin(i, m_size);
        m_budget -= i - p;
        m_stringStart = p;
        m_stringClose = i;
        return i;
    }

    // The end of a value that starts at from: a quoted string, or an object or array with
    // everything up to its closing bracket (a value cut short runs to the end of the text);
    // else a bare word up to the next separator, or to the line's end for an authorization
    // ("Basic ...").
    int valueEnd(int from, bool wholeLine)
    {
        if (from >= m_size)
            return from;
        if (at(from, '"'))
            return qMin(closingQuote(from) + 1, m_size);
        if (at(from, '{') || at(from, '[')) {
            int depth = 0;
            bool inString = false;
            for (int i = from; i < m_size; ++i) {
                if (--m_budget < 0)
                    return m_size;
                const QChar c = m_text.at(i);
                if (inString) {
                    if (c == QLatin1Char('\\'))
                        ++i;
                    else if (c == QLatin1Char('"'))
                        inString = false;
                } else if (c == QLatin1Char('"')) {
                    inString = true;
                } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
                    ++depth;
                } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
                    --depth;
                }
                if (!inString && depth == 0)
                    return qMin(i + 1, m_size);
            }
            return m_size;
        }
        Bare &bare = m_bare[wholeLine ? 1 : 0];
        if (from >= bare.from && from < bare.end)
            return bare.end;
        const QLatin1String stops = wholeLine ? QLatin1String("\r\n&") : QLatin1String("\r\n\t \"&,;}]");
        int end = from;
        while (end < m_size && !stops.contains(m_text.at(end)))
            ++end;
        m_budget -= end - from;
        bare = {from, end};
        return end;
    }

    void add(int start, int end, bool asString)
    {
        if (end <= start)
            return;
        if (!m_ranges.isEmpty() && start < m_ranges.last().end)
            m_ranges.last().end = qMax(m_ranges.last().end, end);
        else
            m_ranges.append({start, end, asString});
    }

    struct Bare
    {
        int from = -1;
        int end = -1;
    };

    const QString &m_text;
    const int m_size;
    qint64 m_budget;
    QVector<MaskedRange> m_ranges;
    int m_stringStart = -1;
    int m_stringClose = -1;
    int m_lastSeparatorFrom = -1;
    int m_lastSeparator = -1;
    Bare m_bare[2];
};

// The values that the members around them make secret (describesSecret), in JSON text that is
// not a whole document. Followed as far as its brackets go, in one pass. An object still open
// where the text ends may have its deciding member beyond the end: its "value" and
// "default_value" are masked all the same.
QVector<MaskedRange> describedSecrets(const QString &text)
{
    struct Level
    {
        bool object = false;
        bool expectKey = false;
        bool afterColon = false;
        bool secret = false;
        QString key;
        int valueStart = -1;
        QVector<MaskedRange> values;
    };
    std::vector<Level> levels;
    QVector<MaskedRange> ranges;
    const int size = text.size();

    // The member whose value ends before `end` is complete.
    const auto endMember = [&](Level &level, int end) {
        if (level.object && level.valueStart >= 0 && isPropertyValueKey(level.key)) {
            while (end > level.valueStart && isSpace(text.at(end - 1)))
                --end;
            if (end > level.valueStart)
                level.values.append({level.valueStart, end, true});
        }
        level.valueStart = -1;
        level.afterColon = false;
        level.key.clear();
    };
    const auto close = [&](Level &level, bool decided) {
        if (level.secret || !decided)
            ranges += level.values;
    };
    // A token at i starts the value of the open member.
    const auto valueStarts = [&](int i) {
        if (levels.empty())
            return;
        Level &level = levels.back();
        if (level.object && level.afterColon && level.valueStart < 0)
            level.valueStart = i;
    };

    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (isSpace(c))
            continue;
        if (c == QLatin1Char('"')) {
            int close = i + 1;
            while (close < size && text.at(close) != QLatin1Char('"'))
                close += text.at(close) == QLatin1Char('\\') ? 2 : 1;
            close = qMin(close, size);
            if (!levels.empty() && levels.back().object) {
                Level &level = levels.back();
                const QByteArray raw = text.mid(i + 1, close - i - 1).toUtf8();
                if (level.expectKey) {
                    level.key = keyText(raw.constData(), raw.constData() + raw.size());
                    level.expectKey = false;
                } else if (level.afterColon && level.valueStart < 0) {
                    level.valueStart = i;
                    if (level.key == QLatin1String("key")
                        && Util::isSecretKey(keyText(raw.constData(), raw.constData() + raw.size())))
                        level.secret = true;
                }
            }
            i = close;
            continue;
        }
        switch (c.unicode()) {
        case '{':
        case '[':
            valueStarts(i);
            levels.emplace_back();
            levels.back().object = c == QLatin1Char('{');
            levels.back().expectKey = levels.back().object;
            break;
        case '}':
        case ']':
            if (!levels.empty()) {
                endMember(levels.back(), i);
                close(levels.back(), true);
                levels.pop_back();
            }
            break;
        case ':':
            if (!levels.empty() && levels.back().object) {
                levels.back().afterColon = true;
                levels.back().expectKey = false;
            }
            break;
        case ',':
            if (!levels.empty() && levels.back().object) {
                endMember(levels.back(), i);
                levels.back().expectKey = true;
            }
            break;
        default:
            if (!levels.empty()) {
                Level &level = levels.back();
                if (level.object && level.afterColon && level.valueStart < 0) {
                    level.valueStart = i;
                    if (level.key == QLatin1String("password") && text.midRef(i, 4) == QLatin1String("true")
                        && (i + 4 == size || !isWordChar(text.at(i + 4))))
                        level.secret = true;
                }
            }
            break;
        }
    }
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        endMember(*level, size);
        close(*level, false);
    }
    return ranges;
}

// maskPairs: both kinds of secret found in the text, replaced by the mask.
QByteArray maskPairs(const QByteArray &text)
{
    const QString source = QString::fromUtf8(text.constData(), text.size()); // past any NUL byte
    QVector<MaskedRange> found = PairScanner(source).run();
    found += describedSecrets(source);
    if (found.isEmpty())
        return text;
    std::sort(found.begin(), found.end(), [](const MaskedRange &a, const MaskedRange &b) { return a.start < b.start; });
    QVector<MaskedRange> masked;
    for (const MaskedRange &range : qAsConst(found)) {
        if (!masked.isEmpty() && range.start < masked.last().end)
            masked.last().end = qMax(masked.last().end, range.end);
        else
            masked.append(range);
    }
    QString result;
    int done = 0;
    for (const MaskedRange &range : qAsConst(masked)) {
        result += source.midRef(done, range.start - done);
        result += range.asString ? QLatin1Char('"') + Util::secretMask() + QLatin1Char('"') : Util::secretMask();
        done = range.end;
    }
    result += source.midRef(done);
    return result.toUtf8();
}

// The byte count at which a text cut to at most limit bytes ends: never inside a UTF-8
// character.
int utf8CutAt(const QByteArray &text, int limit)
{
    if (text.size() <= limit)
        return text.size();
    int at = limit;
    while (at > 0 && (uchar(text.at(at)) & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

QByteArray VariantToJSON(const QVariant &value)
{
    if (!value.isValid())
        return QByteArrayLiteral("null");
    QByteArray text;
    appendCompact(text, value);
    return text;
}

QString prettyPrint(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    const QByteArray indented = toDocument(value).toJson(QJsonDocument::Indented);
    QString text = QString::fromUtf8(indented.constData());
    if (isContainer(value))
        return text;
    const QString head = QStringLiteral("[\n    ");
    const QString tail = QStringLiteral("]\n");
    if (text.startsWith(head))
        text.remove(0, head.size());
    if (text.endsWith(tail))
        text.chop(tail.size());
    return text;
}

QJsonDocument readDocument(const QByteArray &text, QString *errorText)
{
    // JSON text never holds a raw NUL byte (a string escapes it); Qt's reader compares keys
    // holding one by their start, takes distinct keys for one and leaks the values it drops.
    if (text.contains('\0')) {
        if (errorText)
            *errorText = QStringLiteral("raw NUL byte");
        return QJsonDocument();
    }
    if (repeatsKey(text)) {
        if (errorText)
            *errorText = QStringLiteral("duplicate key");
        return QJsonDocument();
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        if (errorText)
            *errorText = error.errorString();
        return QJsonDocument();
    }
    return document;
}

bool repeatsKey(const QByteArray &text)
{
    // One level per open object or array; only objects collect keys. The scan follows the
    // brackets, commas and colons outside strings, and does not check the grammar: text
    // that is no JSON is refused by Qt's reader afterwards.
    struct Level
    {
        bool object = false;
        bool expectKey = false;
        QSet<QString> keys;
    };
    std::vector<Level> levels;
    const char *p = text.constData();
    const char *const end = p + text.size();
    while (p != end) {
        switch (*p++) {
        case '{':
            levels.emplace_back();
            levels.back().object = true;
            levels.back().expectKey = true;
            break;
        case '[':
            levels.emplace_back();
            break;
        case '}':
        case ']':
            if (!levels.empty())
                levels.pop_back();
            break;
        case ',':
            if (!levels.empty() && levels.back().object)
                levels.back().expectKey = true;
            break;
        case ':':
            if (!levels.empty())
                levels.back().expectKey = false;
            break;
        case '"': {
            const char *const start = p;
            if (!skipString(p, end))
                return false;
            if (levels.empty() || !levels.back().expectKey)
                break;
            Level &level = levels.back();
            level.expectKey = false;
            QString key = comparedKey(keyText(start, p - 1));
            if (level.keys.contains(key))
                return true;
            level.keys.insert(std::move(key));
            break;
        }
        default:
            break;
        }
    }
    return false;
}

QVariant JSONToVariant(const QByteArray &text)
{
    if (text.startsWith('[') || text.startsWith('{'))
        return parseDocument(text, text);

    // Qt's document takes only objects and arrays; a bare value is read as the one element of an array.
    const QVariant wrapped = parseDocument('[' + text + ']', text);
    const QVariantList list = wrapped.toList();
    return list.isEmpty() ? QVariant() : list.first();
}

QVariant JSONToVariant(const QString &text)
{
    return JSONToVariant(text.toUtf8());
}

bool checkVariantTypes(const QVariant &value)
{
    return checkTypes(value, false);
}

bool canConvertToJSON(const QVariant &value)
{
    return checkVariantTypes(value);
}

bool isPropertyValueKey(const QString &key)
{
    return key == QLatin1String("value") || key == QLatin1String("default_value");
}

QByteArray maskSecrets(const QByteArray &text)
{
    qint64 peak = maskedPeak.load();
    while (text.size() > peak && !maskedPeak.compare_exchange_weak(peak, text.size())) { }
    // Decided on keys as a reader sees them: a document that parses is masked key by key,
    // whatever escapes its keys were written with.
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        const QJsonDocument document = readDocument(trimmed);
        if (!document.isNull()) {
            bool changed = false;
            const QJsonValue masked = maskValue(
                document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), changed);
            if (!changed)
                return text;
            return masked.isObject() ? QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact);
        }
    }
    return maskPairs(text);
}

QByteArray cutForLog(const QByteArray &text)
{
    if (text.size() <= loggedBytes)
        return text;
    return text.left(utf8CutAt(text, loggedBytes)) + "... (" + QByteArray::number(text.size()) + " bytes)";
}

QByteArray maskedForLog(const QByteArray &text)
{
    // Only what is shown is masked: the rest of a large body is never looked at. A secret that
    // runs across the cut is masked whole, as in any text cut short; so is the value of a
    // setting whose deciding member lies beyond it.
    const bool cut = text.size() > loggedBytes;
    const QByteArray masked = maskSecrets(cut ? text.left(utf8CutAt(text, loggedBytes)) : text);
    if (!cut && masked.size() <= loggedBytes)
        return masked;
    return masked.left(utf8CutAt(masked, loggedBytes)) + "... (" + QByteArray::number(text.size()) + " bytes)";
}

qint64 largestMaskedText()
{
    return maskedPeak.load();
}

void resetLargestMaskedText()
{
    maskedPeak = 0;
}

QString valueForLog(const QString &key, const QVariant &value)
{
    if (Util::isSecretKey(key))
        return Util::secretMask();
    return QString::fromUtf8(maskedForLog(VariantToJSON(value)));
}

} // namespace JSON
