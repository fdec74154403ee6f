#include "util/json/VariantBody.h"
#include "LibraryLogging.h"

#include "util/json/JSON.h"

#include <QByteArrayList>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QIODevice>
#include <QJsonValue>
#include <QStringList>
#include <QTimeZone>

namespace Util {

namespace {

// Client and server agree on the stream format through the version, so it is named
// rather than left to whatever the Qt library in use defaults to.
const QDataStream::Version streamVersion = QDataStream::Qt_5_15;

// Deeper nesting than this is refused: reading it would recurse without bound.
const int maxNesting = 512;

// Fewest bytes an element can take: a variant is its type and null flag, a string or
// byte array its length.
const qint64 variantBytes = 5;
const qint64 lengthBytes = 4;

// The kinds of value a body may hold besides lists, maps and string lists: those a JSON-like
// reply needs, whose Qt readers take any bytes. Qt's readers of several other kinds trust
// counts in the data and allocate whatever they say. Types registered by the program itself
// are read by their own operators.
bool isReadableLeaf(quint32 type)
{
    if (type >= QMetaType::User)
        return QMetaType::isRegistered(int(type));
    switch (type) {
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
        return true;
    default:
        return false;
    }
}

bool countFits(QDataStream &stream, quint32 count, qint64 elementBytes)
{
    return qint64(count) * elementBytes <= stream.device()->bytesAvailable();
}

bool walkVariant(QDataStream &stream, int depth);

// Qt reads the JSON kinds from their JSON text, through its JSON document reader, which
// leaks memory on a document that repeats a key. Their text is looked at first, and the
// stream is left where it stood.
bool jsonTextAcceptable(QDataStream &stream, quint32 type)
{
    QIODevice *device = stream.device();
    const qint64 start = device->pos();
    bool hasText = true;
    if (type == QMetaType::QJsonValue) {
        quint8 kind = 0;
        stream >> kind;
        hasText = kind == QJsonValue::Array || kind == QJsonValue::Object;
    }
    QByteArray text;
    if (hasText)
        stream >> text;
    if (stream.status() != QDataStream::Ok || JSON::repeatsKey(text))
        return false;
    return device->seek(start);
}

bool isJsonKind(quint32 type)
{
    return type == QMetaType::QJsonValue || type == QMetaType::QJsonObject || type == QMetaType::QJsonArray
        || type == QMetaType::QJsonDocument;
}

template<typename Element>
bool walkElements(QDataStream &stream)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !countFits(stream, count, lengthBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        Element element;
        stream >> element;
        if (stream.status() != QDataStream::Ok)
            return false;
    }
    return true;
}

bool walkVariantList(QDataStream &stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !countFits(stream, count, variantBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        if (!walkVariant(stream, depth + 1))
            return false;
    }
    return true;
}

bool walkVariantMap(QDataStream &stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !countFits(stream, count, lengthBytes + variantBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        stream >> key;
        if (stream.status() != QDataStream::Ok || !walkVariant(stream, depth + 1))
            return false;
    }
    return true;
}

// Follows the layout QVariant's own reader expects, with every element count checked
// against the bytes left before Qt would reserve room for that many elements. Any failure
// refuses the whole body: after a failed element Qt's container readers reset the stream
// status and read on, out of step with the data.
bool walkVariant(QDataStream &stream, int depth)
{
    if (depth > maxNesting)
        return false;
    // Streams before Qt 4 number their types apart; QSettings writes at Qt 4.0.
    const int version = stream.version();
    if (version < QDataStream::Qt_4_0)
        return false;
    quint32 type = 0;
    stream >> type;
    // The null flag is there from Qt 4.2 on: QVariant's reader takes none before.
    if (version >= QDataStream::Qt_4_2) {
        qint8 isNull = 0;
        stream >> isNull;
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    // Qt 4 streams name user types with 127 and put Qt 4's extended core types from 128 on,
    // 97 above where Qt 5 keeps them.
    if (version < QDataStream::Qt_5_0) {
        if (type == 127)
            type = QMetaType::User;
        else if (type >= 128 && type != QMetaType::User)
            type -= 97;
    }
    if (type == QMetaType::User) {
        QByteArray name;
        stream >> name;
        if (stream.status() != QDataStream::Ok)
            return false;
        type = QMetaType::type(name.constData());
        if (type == QMetaType::UnknownType)
            return false;
    }
    switch (type) {
    case QMetaType::UnknownType: {
        // The invalid variant: nothing follows, except in streams before Qt 5, where an empty
        // text does (QVariant reads it, so the walk must too, or it falls out of step).
        if (stream.version() >= QDataStream::Qt_5_0)
            return true;
        QString ignored;
        stream >> ignored;
        return stream.status() == QDataStream::Ok;
    }
    case QMetaType::QVariantList:
        return walkVariantList(stream, depth);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return walkVariantMap(stream, depth);
    case QMetaType::QStringList:
        return walkElements<QString>(stream);
    case QMetaType::QByteArrayList:
        return walkElements<QByteArray>(stream);
    default:
        break;
    }
    if (!isReadableLeaf(type) || (isJsonKind(type) && !jsonTextAcceptable(stream, type)))
        return false;
    void *scratch = QMetaType::create(int(type));
    if (!scratch)
        return false;
    bool loaded = QMetaType::load(stream, int(type), scratch) && stream.status() == QDataStream::Ok;
    // A date-time in a zone this machine does not know cannot be written again (Qt crashes).
    if (loaded && type == QMetaType::QDateTime) {
        const QDateTime *dateTime = static_cast<const QDateTime *>(scratch);
        loaded = dateTime->timeSpec() != Qt::TimeZone || dateTime->timeZone().isValid();
    }
    QMetaType::destroy(int(type), scratch);
    return loaded;
}

void warnBadStream()
{
    qCWarning(lcLibrary) << "failed to parse qvariant datastream - possible mismatch of client and server Qt versions";
}

} // namespace

QByteArray qvariantToByteArray(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.setVersion(streamVersion);
    stream << value;
    return bytes;
}

QVariant qvariantFromByteArray(const QByteArray &body)
{
    return qvariantFromByteArray(body, streamVersion);
}

QVariant qvariantFromByteArray(const QByteArray &body, int version)
{
    // Bodies and stored values are written at Qt 4.2 or later; anything else is refused.
    if (version < QDataStream::Qt_4_2 || version > QDataStream::Qt_DefaultCompiledVersion) {
        qCWarning(lcLibrary) << "qvariantFromByteArray: unsupported data-stream version" << version;
        return QVariant();
    }
    // The body comes from another process: it is walked first, and read only when whole.
    {
        QDataStream check(body);
        check.setVersion(version);
        if (!walkVariant(check, 0)) {
            warnBadStream();
            return QVariant();
        }
    }
    QDataStream stream(body);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        warnBadStream();
    return value;
}

QDataStream &readCheckedVariant(QDataStream &stream, QVariant &value)
{
    value = QVariant();
    if (stream.status() != QDataStream::Ok || !stream.device())
        return stream;
    // Walked on a copy of what is left, so that the stream itself is read only once, and only
    // when the value is whole.
    QIODevice *device = stream.device();
    QDataStream check(device->peek(device->bytesAvailable()));
    check.setVersion(stream.version());
    if (!walkVariant(check, 0)) {
        warnBadStream();
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    return stream >> value;
}

QVariant qvariantFromContent(const QByteArray &body, const QString &contentType)
{
    if (contentType == QLatin1String(QVariantContentType))
        return qvariantFromByteArray(body);
    return JSON::JSONToVariant(body);
}

} // namespace Util
