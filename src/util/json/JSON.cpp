#include "util/json/JSON.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

namespace JSON {

namespace {

const char maskedValue[] = "******";
// The same words the HTTP client's log masking uses; a credentials record is secret whole.
const char *const secretWords[] = {"password", "passwd", "secret", "token", "authorization", "credential"};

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
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcLibrary).noquote() << "JSON - parse error:" << error.errorString()
                                       << QString::fromUtf8(maskSecrets(shown));
        return QVariant();
    }
    return parsed.toVariant();
}

const qint64 exactLimit = Q_INT64_C(1) << 53;

bool checkTypes(const QVariant &value, bool secret)
{
    // A value kept under a secret key is named by its type only.
    auto shown = [&]() { return secret ? QVariant(QString::fromLatin1(maskedValue)) : value; };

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
            if (!checkTypes(it.value(), secret || isSecretKey(it.key())))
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
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isSecretKey(it.key())) {
                it.value() = QJsonValue(QString::fromLatin1(maskedValue));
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

// For text that is not a whole JSON document (cut short, or not JSON at all): masks every
// "key": value pair whose key is secret, as far as the pair can be recognised.
QByteArray maskPairs(const QByteArray &text)
{
    static const char pattern[] = R"re("((?:[^"\\]|\\.)*)"\s*:\s*("(?:[^"\\]|\\.)*"?|[^,}\]\s]*))re";
    static const QRegularExpression pair(QString::fromLatin1(pattern));
    const QString source = QString::fromUtf8(text.constData(), text.size()); // past any NUL byte
    QString result;
    int done = 0;
    bool changed = false;
    auto matches = pair.globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!isSecretKey(match.captured(1)))
            continue;
        result += source.midRef(done, match.capturedStart(2) - done);
        result += QLatin1Char('"') + QLatin1String(maskedValue) + QLatin1Char('"');
        done = match.capturedEnd(2);
        changed = true;
    }
    if (!changed)
        return text;
    result += source.midRef(done);
    return result.toUtf8();
}

} // namespace

QByteArray VariantToJSON(const QVariant &value)
{
    if (!value.isValid())
        return QByteArrayLiteral("null");
    const QByteArray text = toDocument(value).toJson(QJsonDocument::Compact);
    if (isContainer(value) || text.size() < 3)
        return text;
    return text.mid(1, text.size() - 2);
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

bool isSecretKey(const QString &key)
{
    for (const char *word : secretWords) {
        if (key.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray maskSecrets(const QByteArray &text)
{
    const QByteArray lower = text.toLower();
    bool mentionsSecret = false;
    for (const char *word : secretWords)
        mentionsSecret = mentionsSecret || lower.contains(word);
    if (!mentionsSecret)
        return text;

    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed, &error);
        if (error.error == QJsonParseError::NoError) {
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

} // namespace JSON
