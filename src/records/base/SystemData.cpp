#include "records/base/SystemData.h"
#include "LibraryLogging.h"

#include "util/cron/Config.h"
#include "util/uuid/Uuid.h"

#include <QColor>
#include <QDebug>
#include <QJsonValue>
#include <QRect>
#include <QUrl>
#include <QtAlgorithms>

namespace Qorm {

namespace {

QString rectToText(const QRect &rect)
{
    return QStringLiteral("%1, %2, %3, %4").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}

// Four comma-separated integers (blanks allowed, 0 for what is no number): left, top, width
// and height. Any other number of parts gives the null rectangle.
QRect rectFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    return QRect(
        parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(), parts[3].trimmed().toInt());
}

} // namespace

SystemData::~SystemData() = default;

QVariant::Type SystemData::cronConfigType()
{
    // Registered under its full name the first time a conversion meets a type it does not
    // handle itself, so that the name written into JSON reads back.
    static const int id = qRegisterMetaType<Cron::Config>("Cron::Config");
    return QVariant::Type(id);
}

QSet<int> SystemData::dirty() const
{
    QSet<int> fields = m_dirty;
    for (quint64 bits = m_dirtyBits; bits; bits &= bits - 1)
        fields.insert(qCountTrailingZeroBits(bits));
    return fields;
}

void SystemData::clearDirty()
{
    m_dirtyBits = 0;
    m_dirty.clear();
    m_dirtyCustomFields.clear();
    innerClearDirty();
}

void SystemData::innerClearDirty() { }

QVariant SystemData::nullValue()
{
    return QVariant::fromValue(QJsonValue());
}

bool SystemData::isNullValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.value<QJsonValue>();
        return json.isNull() || json.isUndefined();
    }
    default:
        return false;
    }
}

QVariant SystemData::toIntOrNull(int value)
{
    return value > 0 ? QVariant(value) : QVariant();
}

QVariant SystemData::toStrippedStringOrNull(const QUuid &uuid)
{
    return uuid.isNull() ? QVariant() : QVariant(uuidToStrippedString(uuid));
}

QVariant SystemData::toStringOrNull(const Media::Timecode &timecode, Media::Timecode::Format format)
{
    return timecode.isNull() ? QVariant() : QVariant(timecode.toString(format));
}

QVariant SystemData::toStringOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant SystemData::colorToStringOrNull(const QColor &color)
{
    return color.isValid() ? QVariant(color.name()) : nullValue();
}

QVariant SystemData::timecodeToJSON(const Media::Timecode &timecode)
{
    return toStringOrNull(timecode, Media::Timecode::FormatWithRate);
}

Media::Timecode SystemData::timecodeFromJSON(const QVariant &value)
{
    return Media::Timecode::fromString(value.toString(), Media::Timecode::FormatWithRate, Media::FrameRate());
}

QVariant SystemData::dateToStringOrNull(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return nullValue();
    return dateTime.toTimeSpec(Qt::UTC).toString(Qt::ISODate);
}

QVariant SystemData::dateWithMsToStringOrNull(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QVariant();
    return dateTime.toTimeSpec(Qt::UTC).toString(Qt::ISODateWithMs);
}

namespace {

QDateTime parseDate(const QString &text, Qt::DateFormat format, bool *ok)
{
    const QDateTime result = QDateTime::fromString(text, format);
    const bool success = result.isValid() || text.isEmpty();
    if (!success)
        qCDebug(lcLibrary) << "invalid date string:" << text;
    if (ok)
        *ok = success;
    return result;
}

} // namespace

QDateTime SystemData::dateFromString(const QString &text, bool *ok)
{
    return parseDate(text, Qt::ISODate, ok);
}

QDateTime SystemData::dateWithMsFromString(const QString &text, bool *ok)
{
    return parseDate(text, Qt::ISODateWithMs, ok);
}

bool SystemData::dateFromStringInto(const QString &text, QDateTime &date)
{
    bool ok = false;
    const QDateTime parsed = dateFromString(text, &ok);
    if (ok)
        date = parsed;
    return ok;
}

int SystemData::fromMapOrNUll(const QMap<QString, QVariant> &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return -1;
    bool ok = false;
    const int value = it.value().toInt(&ok);
    return ok ? value : -1;
}

QDateTime SystemData::stripMilliseconds(const QDateTime &dateTime)
{
    if (!dateTime.isValid() || dateTime.time().msec() == 0)
        return dateTime;
    QDateTime result = dateTime;
    const QTime time = dateTime.time();
    result.setTime(QTime(time.hour(), time.minute(), time.second()));
    return result;
}

bool SystemData::variantToJSONFriendly(QVariant::Type type, QVariant &value)
{
    switch (int(type)) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        value = date.isValid() ? QVariant(date.toString(Qt::ISODate)) : nullValue();
        return true;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        value = time.isValid() ? QVariant(time.toString(Qt::ISODate)) : nullValue();
        return true;
    }
    case QMetaType::QDateTime:
        value = dateToStringOrNull(value.toDateTime());
        return true;
    case QMetaType::QUrl:
        value = value.toUrl().toString();
        return true;
    case QMetaType::QRect:
        value = rectToText(value.toRect());
        return true;
    case QMetaType::QColor: {
        // A value that is no colour (or an invalid one) is null, not black.
        QVariant colour = value;
        if (colour.userType() != QMetaType::QColor && !colour.convert(QMetaType::QColor))
            colour = QColor();
        value = colorToStringOrNull(colour.value<QColor>());
        return true;
    }
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // JSON would write them as characters, which read back as no number: they are numbers.
        value = value.toInt();
        return true;
    default:
        break;
    }
    if (type == cronConfigType())
        value = value.value<Cron::Config>().toString();
    return true;
}

bool SystemData::variantToJSONFriendly(QVariant &value)
{
    return variantToJSONFriendly(QVariant::Type(value.userType()), value);
}

bool SystemData::variantFromJSONFriendly(QVariant::Type type, QVariant &value)
{
    const bool isText = value.userType() == QMetaType::QString;
    switch (int(type)) {
    case QMetaType::QDate:
        if (isText)
            value = QDate::fromString(value.toString(), Qt::ISODate);
        return true;
    case QMetaType::QTime:
        if (isText)
            value = QTime::fromString(value.toString(), Qt::ISODate);
        return true;
    case QMetaType::QDateTime:
        if (isText)
            value = QDateTime::fromString(value.toString(), Qt::ISODate);
        return true;
    case QMetaType::QUrl:
        if (isText)
            value = QUrl(value.toString(), QUrl::TolerantMode);
        return true;
    case QMetaType::QRect:
        if (isText)
            value = rectFromText(value.toString());
        return true;
    case QMetaType::QColor:
        if (isText) {
            QColor colour;
            colour.setNamedColor(value.toString());
            value = colour;
        }
        return true;
    default:
        break;
    }
    if (type == cronConfigType())
        value = QVariant::fromValue(Cron::Config(value.toString()));
    return true;
}

bool isEmptyStringOrEquivalent(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QString lower = text.toLower();
    return lower == QLatin1String("null") || lower == QLatin1String("nan")
        || lower.contains(QLatin1String("undefined"));
}

bool convertToType(QVariant &value, QVariant::Type type)
{
    if (value.canConvert(int(type))) {
        // convert() leaves the type's null value behind when this value does not convert.
        if (value.convert(int(type)))
            return true;
    }
    qCWarning(lcLibrary).nospace() << "customFromJSON failed to convert: " << value
                                   << " to type: " << QVariant::typeToName(int(type));
    return false;
}

QDebug operator<<(QDebug debug, const QMap<QString, QVariant> &map)
{
    const QDebugStateSaver saver(debug);
    debug.nospace();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        debug << "\t" << it.key() << " : " << it.value() << "\n";
    return debug;
}

} // namespace Qorm
