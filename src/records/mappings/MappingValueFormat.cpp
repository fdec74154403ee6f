/*
 * Text is converted to typed values and dates back to text, using Qt's format letters extended by
 * two year forms and two offset forms. The general conversion picks a path by meta type and hands
 * dates to the functions above it. Offset and year letters are taken out or replaced before Qt
 * parses, since they are not Qt's own. Text that cannot be converted gives an invalid value.
 */
#include "records/mappings/MappingValueFormat.h"
#include "LibraryLogging.h"

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodeUtil.h"

#include <QTime>

namespace Qorm {
namespace MappingValueFormat {

namespace {

// Two-digit years: YY covers 1970 to 2069, UU covers 2000 to 2099, and Qt's own yy covers 1900 to
// 1999.
const QString slidingYear = QStringLiteral("YY");
const QString centuryYear = QStringLiteral("UU");
const QString qtYear = QStringLiteral("yy");

// Parses with the format's year letters applied; parse is QDate::fromString or
// QDateTime::fromString, earliest the first day of the sliding century.
template<typename Value, typename Parse>
Value parseWithYears(const QString &text, QString format, const Value &earliest, Parse parse)
{
    if (format.contains(slidingYear)) {
        format.replace(slidingYear, qtYear);
        Value value = parse(text, format);
        // Qt reads yy in the 1900s, so 70 stays 1970, while 69 gives 1969, lies before the limit
        // and becomes 2069.
        if (value.isValid() && value < earliest)
            value = value.addYears(100);
        return value;
    }
    if (format.contains(centuryYear)) {
        format.replace(centuryYear, qtYear);
        const Value value = parse(text, format);
        // Always one century up: 05 is parsed as 1905 and becomes 2005.
        return value.isValid() ? value.addYears(100) : value;
    }
    return parse(text, format);
}

} // namespace

QDate stringToDate(const QString &text, const QString &format)
{
    return parseWithYears(
        text, format, QDate(1970, 1, 1), [](const QString &t, const QString &f) { return QDate::fromString(t, f); });
}

QDateTime stringToDateTime(const QString &givenText, const QString &givenFormat)
{
    QString text = givenText;
    QString format = givenFormat;
    bool hasOffset = false;
    int offsetSeconds = 0;
    // Z means the text is in UTC: the letter is dropped and the offset stays 0. It takes
    // precedence over "+-".
    if (format.contains(QLatin1Char('Z'))) {
        text.remove(QLatin1Char('Z'));
        format.remove(QLatin1Char('Z'));
        hasOffset = true;
    } else if (format.contains(QLatin1String("+-"))) {
        const int formatPosition = format.lastIndexOf(QLatin1String("+-"));
        // A plus is looked for first; the last minus is only the fallback, because the dashes of a
        // date are minus signs too.
        int signPosition = text.lastIndexOf(QLatin1Char('+'));
        if (signPosition < 0)
            signPosition = text.lastIndexOf(QLatin1Char('-'));
        // A text without a sign gives an invalid time and so ends in the same warning as an
        // unreadable offset.
        const QTime offset = signPosition < 0
            ? QTime()
            : QTime::fromString(text.mid(signPosition + 1), format.mid(formatPosition + 2));
        if (!offset.isValid()) {
            qCWarning(lcLibrary) << "stringToDateTime - unable to parse time zone offset specified in format:"
                                 << givenFormat << "for date:" << givenText;
            return QDateTime();
        }
        offsetSeconds = (offset.hour() * 60 + offset.minute()) * 60;
        if (text.at(signPosition) == QLatin1Char('-'))
            offsetSeconds = -offsetSeconds;
        // The sign is read before this cut, which removes it along with the offset.
        text.truncate(signPosition);
        format.truncate(formatPosition);
        hasOffset = true;
    }
    // The year limit is local midnight, and the parsed value is still local time here, so the two
    // compare alike.
    QDateTime dateTime = parseWithYears(text, format, QDateTime::fromString(QStringLiteral("1970-01-01"), Qt::ISODate),
        [](const QString &t, const QString &f) { return QDateTime::fromString(t, f); });
    // Keeps the clock time and changes only its offset: 12:00 with +02:00 gets 7200 seconds and
    // becomes 10:00 UTC below. Without an offset in the format, the text counts as local time.
    if (hasOffset)
        dateTime.setOffsetFromUtc(offsetSeconds);
    return dateTime.toUTC();
}

QString dateTimeToString(const QDateTime &dateTime, const QString &format)
{
    QString qtFormat = format;
    // Both year forms print two digits, so the century is lost: 1969 and 2069 both give 69. The
    // time is printed in the zone the value carries.
    qtFormat.replace(centuryYear, qtYear);
    qtFormat.replace(slidingYear, qtYear);
    return dateTime.toString(qtFormat);
}

QVariant stringToVariant(const QString &text, int type, const QString &format)
{
    if (type == QMetaType::UnknownType)
        return QVariant(text);
    // The IDs of registered types are known only at run time, so they cannot be case labels and
    // are tested before the switch.
    if (type == qMetaTypeId<Media::Timecode>()) {
        const Media::Timecode timecode
            = TimecodeUtil::timecodeFromString(text, Media::FrameRate(Media::FrameRate::Rate60));
        return timecode.isValid() ? QVariant::fromValue(timecode) : QVariant();
    }
    if (type == qMetaTypeId<Media::FrameRate>()) {
        // A slash selects the rational form, as in 30000/1001; other text is read as a number.
        const Media::FrameRate rate = text.contains(QLatin1Char('/')) ? Media::FrameRate::fromRationalString(text)
                                                                      : Media::FrameRate::fromNumberString(text);
        return rate.isValid() ? QVariant::fromValue(rate) : QVariant();
    }
    switch (type) {
    case QMetaType::Bool: {
        // Qt reads an empty text, "0" and "false" as false and other text as true, so without
        // trimming " 0 " would be true.
        QVariant value(text.trimmed());
        return value.convert(QMetaType::Bool) ? value : QVariant();
    }
    case QMetaType::QDate: {
        // Date and time types need a format; an empty one gives an invalid result whatever the
        // text is.
        const QDate date = format.isEmpty() ? QDate() : stringToDate(text, format);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime time = format.isEmpty() ? QTime() : QTime::fromString(text, format);
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = format.isEmpty() ? QDateTime() : stringToDateTime(text, format);
        return dateTime.isValid() ? QVariant(dateTime) : QVariant();
    }
    default: {
        QVariant value(text);
        // The conversion changes the value in place: for an int, "12" gives 12 and "abc" gives an
        // invalid variant.
        return value.convert(type) ? value : QVariant();
    }
    }
}

} // namespace MappingValueFormat
} // namespace Qorm
