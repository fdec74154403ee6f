#include "util/core/CheckedVariant.h"

#include <QDateTime>
#include <QDebug>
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
// and colours, key sequences of at most four chords, fonts and locales of a few texts (a font's
// list of families is walked here). Their readers live in Qt's GUI module; without it they are
// not registered and are refused.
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

// One walk: its rules, and why it refused.
struct Walk
{
    const VariantRules &rules;
    QString refusal;
};

// Keeps the first reason met, which is the innermost, and refuses. Data that ran out is named
// as such, whatever step met the end.
bool refuse(Walk &walk, const QDataStream &stream, const QString &reason)
{
    if (walk.refusal.isEmpty())
        walk.refusal
            = stream.status() == QDataStream::ReadPastEnd ? QStringLiteral("the data ends inside the value") : reason;
    return false;
}

QString typeText(quint32 type)
{
    const char *name = QMetaType::typeName(int(type));
    return name ? QString::fromLatin1(name) : QStringLiteral("type id %1").arg(type);
}

// A user type's name as the data gives it, for a log: cut short, and quoted with its control
// characters escaped.
QString quotedName(const QByteArray &name)
{
    const int shown = 64;
    QString text;
    QDebug(&text).nospace() << QString::fromLatin1(name.left(shown));
    return name.size() > shown ? text + QStringLiteral("...") : text;
}

bool countFits(Walk &walk, QDataStream &stream, quint32 count, qint64 elementBytes)
{
    const qint64 left = stream.device()->bytesAvailable();
    if (qint64(count) * elementBytes <= left)
        return true;
    return refuse(walk, stream, QStringLiteral("a count of %1 elements where %2 bytes are left").arg(count).arg(left));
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

bool walkDate(Walk &walk, QDataStream &stream, DayRange range)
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
        return refuse(walk, stream, QStringLiteral("a malformed date"));
    if (day == std::numeric_limits<qint64>::min())
        return true;
    const bool inRange = range == DayRange::DateTime
        ? day >= epochDay - maxDateTimeDays && day <= epochDay + maxDateTimeDays
        : QDate::fromJulianDay(day).isValid();
    return inRange
        || refuse(walk, stream,
            (range == DayRange::DateTime ? QStringLiteral("day %1 out of a date-time's range")
                                         : QStringLiteral("day %1 out of range"))
                .arg(day));
}

bool walkTime(Walk &walk, QDataStream &stream)
{
    quint32 msecs = 0;
    stream >> msecs;
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed time"));
    // All ones is the null time.
    return msecs == 0xffffffffu || msecs < quint32(msecsPerDay)
        || refuse(walk, stream, QStringLiteral("time of day %1 ms out of range").arg(msecs));
}

bool walkDateTime(Walk &walk, QDataStream &stream)
{
    if (!walkDate(walk, stream, DayRange::DateTime) || !walkTime(walk, stream))
        return false;
    const int version = stream.version();
    qint8 timeKind = 0;
    stream >> timeKind;
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed date-time"));
    const auto unknownKind = [timeKind] { return QStringLiteral("unknown time kind %1").arg(timeKind); };
    if (version < QDataStream::Qt_5_0 || version == QDataStream::Qt_5_1) {
        // Local time of unknown, standard or daylight time, UTC, an offset, a zone (read as
        // local time); nothing more follows.
        return (timeKind >= -1 && timeKind <= 4) || refuse(walk, stream, unknownKind());
    }
    if (version == QDataStream::Qt_5_0) {
        // UTC, converted to the time kind: local time, UTC or an offset (these streams know no zone).
        return (timeKind >= Qt::LocalTime && timeKind <= Qt::OffsetFromUTC) || refuse(walk, stream, unknownKind());
    }
    switch (timeKind) {
    case Qt::LocalTime:
    case Qt::UTC:
        return true;
    case Qt::OffsetFromUTC: {
        qint32 offset = 0;
        stream >> offset;
        if (stream.status() != QDataStream::Ok)
            return refuse(walk, stream, QStringLiteral("a malformed offset from UTC"));
        return (offset >= -maxOffsetSeconds && offset <= maxOffsetSeconds)
            || refuse(walk, stream, QStringLiteral("offset from UTC of %1 s out of range").arg(offset));
    }
    case Qt::TimeZone: {
        // A zone this machine does not know cannot be written again (Qt crashes).
        QTimeZone zone;
        stream >> zone;
        if (stream.status() != QDataStream::Ok)
            return refuse(walk, stream, QStringLiteral("a malformed time zone"));
        return zone.isValid() || refuse(walk, stream, QStringLiteral("a time zone unknown here"));
    }
    default:
        return refuse(walk, stream, unknownKind());
    }
}

bool walkValue(Walk &walk, QDataStream &stream, int depth);

// Qt reads the JSON kinds from their JSON text, through its JSON document reader; the caller's
// check looks at that text first (a document that repeats a key makes Qt 5.15 leak), and the
// stream is left where it stood. Without a check the JSON kinds are refused.
bool jsonTextAcceptable(Walk &walk, QDataStream &stream, quint32 type)
{
    if (!walk.rules.jsonText)
        return refuse(walk, stream, QStringLiteral("type %1 not allowed here").arg(typeText(type)));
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
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("malformed JSON text"));
    if (!walk.rules.jsonText(text))
        return refuse(walk, stream, QStringLiteral("JSON text refused"));
    return device->seek(start) || refuse(walk, stream, QStringLiteral("malformed JSON text"));
}

bool isJsonKind(quint32 type)
{
    return type == QMetaType::QJsonValue || type == QMetaType::QJsonObject || type == QMetaType::QJsonArray
        || type == QMetaType::QJsonDocument;
}

template<typename Element>
bool walkElements(Walk &walk, QDataStream &stream, quint32 type)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed %1").arg(typeText(type)));
    if (!countFits(walk, stream, count, lengthBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        Element element;
        stream >> element;
        if (stream.status() != QDataStream::Ok)
            return refuse(walk, stream, QStringLiteral("a malformed element of a %1").arg(typeText(type)));
    }
    return true;
}

// Qt's font reader takes the font's families as a string list in streams from Qt 5.13 on, and
// reserves room for whatever count the list gives. The font is walked field by field as that
// reader takes them (streams from Qt 4.0 on), the list's count checked as a string list's is.
bool walkFont(Walk &walk, QDataStream &stream)
{
    const int version = stream.version();
    QString text;
    stream >> text; // family
    if (version >= QDataStream::Qt_5_4)
        stream >> text; // style name
    double pointSize = 0;
    qint32 pixelSize = 0;
    quint8 byte = 0;
    stream >> pointSize >> pixelSize >> byte; // sizes, style hint
    if (version >= QDataStream::Qt_5_4) {
        quint16 strategy = 0;
        stream >> strategy;
    } else {
        stream >> byte;
    }
    stream >> byte >> byte >> byte; // character set, weight, style bits
    if (version >= QDataStream::Qt_4_3) {
        quint16 stretch = 0;
        stream >> stretch;
    }
    if (version >= QDataStream::Qt_4_4)
        stream >> byte; // more style bits
    if (version >= QDataStream::Qt_4_5) {
        qint32 spacing = 0;
        stream >> spacing >> spacing; // letter and word spacing
    }
    if (version >= QDataStream::Qt_5_4)
        stream >> byte; // hinting
    if (version >= QDataStream::Qt_5_6)
        stream >> byte; // capitalisation
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed QFont"));
    if (version >= QDataStream::Qt_5_13)
        return walkElements<QString>(walk, stream, QMetaType::QStringList);
    return true;
}

bool walkVariantList(Walk &walk, QDataStream &stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed list"));
    if (!countFits(walk, stream, count, variantBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        if (!walkValue(walk, stream, depth + 1))
            return false;
    }
    return true;
}

bool walkVariantMap(Walk &walk, QDataStream &stream, int depth)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed map"));
    if (!countFits(walk, stream, count, lengthBytes + variantBytes))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        stream >> key;
        if (stream.status() != QDataStream::Ok)
            return refuse(walk, stream, QStringLiteral("a malformed map key"));
        if (!walkValue(walk, stream, depth + 1))
            return false;
    }
    return true;
}

// Follows the layout QVariant's own reader expects, with every element count checked
// against the bytes left before Qt would reserve room for that many elements. Any failure
// refuses the whole body: after a failed element Qt's container readers reset the stream
// status and read on, out of step with the data.
bool walkValue(Walk &walk, QDataStream &stream, int depth)
{
    if (depth > maxNesting)
        return refuse(walk, stream, QStringLiteral("nested deeper than %1 levels").arg(maxNesting));
    // Streams before Qt 4 number their types apart; QSettings writes at Qt 4.0.
    const int version = stream.version();
    if (version < QDataStream::Qt_4_0)
        return refuse(walk, stream, QStringLiteral("data-stream version %1, before Qt 4").arg(version));
    quint32 type = 0;
    stream >> type;
    // The null flag is there from Qt 4.2 on: QVariant's reader takes none before.
    if (version >= QDataStream::Qt_4_2) {
        qint8 isNull = 0;
        stream >> isNull;
    }
    if (stream.status() != QDataStream::Ok)
        return refuse(walk, stream, QStringLiteral("a malformed value header"));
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
            return refuse(walk, stream, QStringLiteral("a malformed type name"));
        type = QMetaType::type(name.constData());
        if (type == QMetaType::UnknownType)
            return refuse(walk, stream, QStringLiteral("type %1 unknown here").arg(quotedName(name)));
    }
    switch (type) {
    case QMetaType::UnknownType: {
        // The invalid variant: nothing follows, except in streams before Qt 5, where an empty
        // text does (QVariant reads it, so the walk must too, or it falls out of step).
        if (stream.version() >= QDataStream::Qt_5_0)
            return true;
        QString ignored;
        stream >> ignored;
        return stream.status() == QDataStream::Ok || refuse(walk, stream, QStringLiteral("a malformed invalid value"));
    }
    case QMetaType::QVariantList:
        return walkVariantList(walk, stream, depth);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return walkVariantMap(walk, stream, depth);
    case QMetaType::QStringList:
        return walkElements<QString>(walk, stream, type);
    case QMetaType::QByteArrayList:
        return walkElements<QByteArray>(walk, stream, type);
    case QMetaType::QDate:
        return walkDate(walk, stream, DayRange::Date);
    case QMetaType::QTime:
        return walkTime(walk, stream);
    case QMetaType::QDateTime:
        return walkDateTime(walk, stream);
    default:
        break;
    }
    if (!QMetaType::typeName(int(type)))
        return refuse(walk, stream, QStringLiteral("type id %1 unknown here").arg(type));
    if (!(isReadableLeaf(type) || (walk.rules.settingsTypes && isSettingsLeaf(type))))
        return refuse(walk, stream, QStringLiteral("type %1 not allowed here").arg(typeText(type)));
    if (isJsonKind(type) && !jsonTextAcceptable(walk, stream, type))
        return false;
    void *scratch = QMetaType::create(int(type));
    if (!scratch)
        return refuse(walk, stream, QStringLiteral("type %1 not readable here").arg(typeText(type)));
    const bool loaded = type == QMetaType::QFont
        ? walkFont(walk, stream)
        : QMetaType::load(stream, int(type), scratch) && stream.status() == QDataStream::Ok;
    QMetaType::destroy(int(type), scratch);
    return loaded || refuse(walk, stream, QStringLiteral("a malformed %1").arg(typeText(type)));
}

} // namespace

const VariantRules &settingsValueRules()
{
    static const VariantRules rules {{}, true};
    return rules;
}

bool walkVariant(QDataStream &stream, const VariantRules &rules, QString *refusal)
{
    Walk walk {rules, {}};
    const bool walked = stream.device() ? walkValue(walk, stream, 0) : refuse(walk, stream, QStringLiteral("no data"));
    if (refusal)
        *refusal = walk.refusal;
    return walked;
}

bool readWalkedVariant(QDataStream &stream, QVariant &value, const VariantRules &rules, QString *refusal)
{
    value = QVariant();
    if (refusal)
        refusal->clear();
    if (stream.status() != QDataStream::Ok || !stream.device())
        return true;
    // Walked on a copy of what is left, so that the stream itself is read only once, and only
    // when the value is whole.
    QIODevice *device = stream.device();
    QDataStream check(device->peek(device->bytesAvailable()));
    check.setVersion(stream.version());
    if (!walkVariant(check, rules, refusal)) {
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
    static const VariantRules noRules;
    Walk walk {noRules, {}};
    if (!walkDateTime(walk, check)) {
        stream.setStatus(
            check.status() == QDataStream::ReadPastEnd ? QDataStream::ReadPastEnd : QDataStream::ReadCorruptData);
        return false;
    }
    stream >> dateTime;
    return true;
}

} // namespace Util
