#include "util/core/CheckedVariant.h"

#include <QDateTime>
#include <QIODevice>
#include <QJsonValue>
#include <QTimeZone>

#include <limits>

namespace Util {

namespace {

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

// The value types of settings, whose readers take a bounded number of bytes: fixed-size geometry
// and colours, key sequences of at most four chords, fonts and locales of a few texts. Their
// readers live in Qt's GUI module; without it they are not registered and are refused.
bool isSettingsLeaf(quint32 type)
{
    switch (type) {
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QColor:
    case QMetaType::QKeySequence:
    case QMetaType::QFont:
    case QMetaType::QLocale:
        return true;
    default:
        return false;
    }
}

bool countFits(QDataStream &stream, quint32 count, qint64 elementBytes)
{
    return qint64(count) * elementBytes <= stream.device()->bytesAvailable();
}

// Qt's date and time readers take any number as a day or a time of day and build on it: a day out
// of range overflows when a date-time counts its milliseconds, and an unknown time-kind byte is
// used as a time kind (in a Qt 5.0 stream it reaches a time-zone conversion that crashes). They are read
// here field by field and checked before Qt builds anything.
const qint64 msecsPerDay = 86400000;
const qint64 epochDay = 2440588;
// Days either side of the epoch whose milliseconds, with a day to spare for a zone's offset,
// still fit in 64 bits.
const qint64 maxDateTimeDays = std::numeric_limits<qint64>::max() / msecsPerDay - 2;
// Offsets from UTC as time zones have them.
const qint32 maxOffsetSeconds = 14 * 3600;

enum class DayRange { Date, DateTime };

bool walkDate(QDataStream &stream, DayRange range)
{
    qint64 day = 0;
    if (stream.version() < QDataStream::Qt_5_0) {
        // Day 0 is the null date in these streams; any other 32-bit day is a valid one.
        quint32 shortDay = 0;
        stream >> shortDay;
        day = shortDay == 0 ? std::numeric_limits<qint64>::min() : qint64(shortDay);
    } else {
        stream >> day;
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    if (day == std::numeric_limits<qint64>::min())
        return true;
    if (range == DayRange::DateTime)
        return day >= epochDay - maxDateTimeDays && day <= epochDay + maxDateTimeDays;
    return QDate::fromJulianDay(day).isValid();
}

bool walkTime(QDataStream &stream)
{
    quint32 msecs = 0;
    stream >> msecs;
    // All ones is the null time.
    return stream.status() == QDataStream::Ok && (msecs == 0xffffffffu || msecs < quint32(msecsPerDay));
}

bool walkDateTime(QDataStream &stream)
{
    if (!walkDate(stream, DayRange::DateTime) || !walkTime(stream))
        return false;
    const int version = stream.version();
    qint8 timeKind = 0;
    stream >> timeKind;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (version < QDataStream::Qt_5_0 || version == QDataStream::Qt_5_1) {
        // Local time of unknown, standard or daylight time, UTC, an offset, a zone (read as
        // local time); nothing more follows.
        return timeKind >= -1 && timeKind <= 4;
    }
    if (version == QDataStream::Qt_5_0) {
        // UTC, converted to the time kind: local time, UTC or an offset (these streams know no zone).
        return timeKind >= Qt::LocalTime && timeKind <= Qt::OffsetFromUTC;
    }
    switch (timeKind) {
    case Qt::LocalTime:
    case Qt::UTC:
        return true;
    case Qt::OffsetFromUTC: {
        qint32 offset = 0;
        stream >> offset;
        return stream.status() == QDataStream::Ok && offset >= -maxOffsetSeconds && offset <= maxOffsetSeconds;
    }
    case Qt::TimeZone: {
        // A zone this machine does not know cannot be written again (Qt crashes).
        QTimeZone zone;
        stream >> zone;
        return stream.status() == QDataStream::Ok && zone.isValid();
    }
    default:
        return false;
    }
}

bool walkValue(QDataStream &stream, int depth, const VariantRules &rules);

// Qt reads the JSON kinds from their JSON text, through its JSON document reader; the caller's
// check looks at that text first (a document that repeats a key makes Qt 5.15 leak), and the
// stream is left where it stood. Without a check the JSON kinds are refused.
bool jsonTextAcceptable(QDataStream &stream, quint32 type, const VariantRules &rules)
{
    if (!rules.jsonText)
        return false;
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
    if (stream.status() != QDataStream::Ok || !rules.jsonText(text))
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

bool walkVariantList(QDataStream &stream, int depth, const VariantRules &rules)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !countFits(stream, count, variantBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        if (!walkValue(stream, depth + 1, rules))
            return false;
    }
    return true;
}

bool walkVariantMap(QDataStream &stream, int depth, const VariantRules &rules)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || !countFits(stream, count, lengthBytes + variantBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        stream >> key;
        if (stream.status() != QDataStream::Ok || !walkValue(stream, depth + 1, rules))
            return false;
    }
    return true;
}

// Follows the layout QVariant's own reader expects, with every element count checked
// against the bytes left before Qt would reserve room for that many elements. Any failure
// refuses the whole body: after a failed element Qt's container readers reset the stream
// status and read on, out of step with the data.
bool walkValue(QDataStream &stream, int depth, const VariantRules &rules)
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
    // 97 above where Qt 5 keeps them; Qt 4's size policy (75) moved away, and the GUI types after
    // it (key sequence to quaternion, 76 to 86) moved down by one.
    if (version < QDataStream::Qt_5_0) {
        if (type == 127)
            type = QMetaType::User;
        else if (type >= 128 && type != QMetaType::User)
            type -= 97;
        else if (type == 75)
            type = QMetaType::QSizePolicy;
        else if (type > 75 && type <= 86)
            type -= 1;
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
        return walkVariantList(stream, depth, rules);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return walkVariantMap(stream, depth, rules);
    case QMetaType::QStringList:
        return walkElements<QString>(stream);
    case QMetaType::QByteArrayList:
        return walkElements<QByteArray>(stream);
    case QMetaType::QDate:
        return walkDate(stream, DayRange::Date);
    case QMetaType::QTime:
        return walkTime(stream);
    case QMetaType::QDateTime:
        return walkDateTime(stream);
    default:
        break;
    }
    if (!(isReadableLeaf(type) || (rules.settingsTypes && isSettingsLeaf(type)))
        || (isJsonKind(type) && !jsonTextAcceptable(stream, type, rules)))
        return false;
    void *scratch = QMetaType::create(int(type));
    if (!scratch)
        return false;
    const bool loaded = QMetaType::load(stream, int(type), scratch) && stream.status() == QDataStream::Ok;
    QMetaType::destroy(int(type), scratch);
    return loaded;
}

} // namespace

bool walkVariant(QDataStream &stream, const VariantRules &rules)
{
    if (!stream.device())
        return false;
    return walkValue(stream, 0, rules);
}

bool readWalkedVariant(QDataStream &stream, QVariant &value, const VariantRules &rules)
{
    value = QVariant();
    if (stream.status() != QDataStream::Ok || !stream.device())
        return true;
    // Walked on a copy of what is left, so that the stream itself is read only once, and only
    // when the value is whole.
    QIODevice *device = stream.device();
    QDataStream check(device->peek(device->bytesAvailable()));
    check.setVersion(stream.version());
    if (!walkValue(check, 0, rules)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    stream >> value;
    return true;
}

bool readCheckedDateTime(QDataStream &stream, QDateTime &dateTime)
{
    dateTime = QDateTime();
    if (stream.status() != QDataStream::Ok || !stream.device())
        return true;
    QIODevice *device = stream.device();
    QDataStream check(device->peek(device->bytesAvailable()));
    check.setVersion(stream.version());
    if (!walkDateTime(check)) {
        stream.setStatus(
            check.status() == QDataStream::ReadPastEnd ? QDataStream::ReadPastEnd : QDataStream::ReadCorruptData);
        return false;
    }
    stream >> dateTime;
    return true;
}

} // namespace Util
