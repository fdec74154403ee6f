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
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVector>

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

QJsonValue maskValue(const QJsonValue &value, bool &changed)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        const QJsonValue password = object.value(QLatin1String("password"));
        const bool describesPassword = password.isBool() && password.toBool();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (Util::isSecretKey(it.key()) || (describesPassword && isPropertyValueKey(it.key()))) {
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

// The end of a value that starts at from: a quoted string, or an object or array with
// everything up to its closing bracket (a value cut short runs to the end of the text); else a
// bare word up to the next separator, or to the line's end for an authorization ("Basic ...").
int valueEnd(const QString &text, int from, bool wholeLine)
{
    const int size = text.size();
    const auto is = [&](int i, char c) { return text.at(i) == QLatin1Char(c); };
    if (from < size && (is(from, '"') || is(from, '{') || is(from, '['))) {
        int depth = 0;
        bool inString = false;
        for (int i = from; i < size; ++i) {
            if (inString) {
                if (is(i, '\\'))
                    ++i;
                else if (is(i, '"'))
                    inString = false;
            } else if (is(i, '"')) {
                inString = true;
            } else if (is(i, '{') || is(i, '[')) {
                ++depth;
            } else if (is(i, '}') || is(i, ']')) {
                --depth;
            }
            if (!inString && depth == 0)
                return qMin(i + 1, size);
        }
        return size;
    }
    const QLatin1String stops = wholeLine ? QLatin1String("\r\n&") : QLatin1String("\r\n\t \"&,;}]");
    int end = from;
    while (end < size && !stops.contains(text.at(end)))
        ++end;
    return end;
}

// For text that is not a whole JSON document (cut short, refused for a repeated key, a bare
// string, an error page, a form or a header block): masks every "\"key\": value", "key=value"
// and "key: value" whose key is secret, as far as the pair can be recognised. A quoted key is
// compared with its escapes resolved, as a JSON reader would see it. An object or array under
// a secret key is masked whole.
QByteArray maskPairs(const QByteArray &text)
{
    // Possessive, and a bare key only where a word starts: a long body is scanned once, not
    // once for every position in it.
    static const QRegularExpression pair(
        QStringLiteral(R"re((?:"((?:[^"\\]++|\\.)*+)"|(?<![\w.-])([\w.-]++)'?)\s*+[:=][ \t]*+)re"));
    const QString source = QString::fromUtf8(text.constData(), text.size()); // past any NUL byte
    struct Masked
    {
        int start;
        int end;
        bool asString;
    };
    QVector<Masked> masked;
    QRegularExpressionMatch match = pair.match(source);
    while (match.hasMatch()) {
        int next = match.capturedEnd(0);
        const bool quoted = match.capturedStart(1) >= 0;
        QString key = match.captured(quoted ? 1 : 2);
        if (quoted) {
            const QByteArray raw = key.toUtf8();
            key = keyText(raw.constData(), raw.constData() + raw.size());
        }
        if (Util::isSecretKey(key)) {
            const int end = valueEnd(source, next, key.contains(QLatin1String("authorization"), Qt::CaseInsensitive));
            if (end > next) {
                // JSON keeps a JSON form; "key=value" text keeps its bare form.
                const QChar first = source.at(next);
                const bool delimited
                    = first == QLatin1Char('"') || first == QLatin1Char('{') || first == QLatin1Char('[');
                if (!masked.isEmpty() && next < masked.last().end)
                    masked.last().end = qMax(masked.last().end, end);
                else
                    masked.append({next, end, quoted || delimited});
                // The value is read again for keys: a bare word may be the key of the next pair
                // ("password= token: ..."), and in a document cut short a key inside a string may
                // have taken the quote that opens the next key ("a token:","password":"...").
            }
        }
        match = pair.match(source, next);
    }
    if (masked.isEmpty())
        return text;
    QString result;
    int done = 0;
    for (const Masked &range : masked) {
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
    return cutForLog(maskSecrets(text));
}

QString valueForLog(const QString &key, const QVariant &value)
{
    if (Util::isSecretKey(key))
        return Util::secretMask();
    return QString::fromUtf8(maskedForLog(VariantToJSON(value)));
}

} // namespace JSON
