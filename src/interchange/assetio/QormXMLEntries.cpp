/*
 * Turns the texts of one "logentry" or "marker" element into a log entry. The texts come from
 * textsOf for a single element or from EntryWalk for a whole tree, and then go to
 * logEntryFromTexts or markerFromTexts together with the element, which is still needed for its
 * custom block. They stay escaped on the way and are unescaped once, when a field is read.
 */
#include "interchange/assetio/QormXMLEntries.h"

#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/QormXML.h"
#include "util/documents/XmlUtils.h"

#include <QImage>

namespace AssetIO::QormXMLEntries {

namespace {

QMap<QString, QVariant> customOf(const QDomElement &element)
{
    const QDomElement custom = XmlUtils::findImmediateChildElement(element, QStringLiteral("custom"));
    return custom.isNull() ? QMap<QString, QVariant>() : customFromXML(custom);
}

QString text(const Texts &texts, Field field)
{
    return unescapeOwnXmlText(texts[size_t(field)]);
}

// A version 1 "marker": one time, a comment and a colour.
bool readVersion1Marker(const QDomElement &element, const Texts &texts, Qorm::LogEntryData &entry)
{
    const Media::Timecode time = interpretTimecode(text(texts, Time));
    if (time.isNull())
        return false;
    const QString colorName = text(texts, Color);
    const QColor color = colorName.isEmpty() ? QColor() : markerColorFromUserString(colorName);
    entry = Qorm::LogEntryData(time, text(texts, Comment), color);
    entry.setCustomData(customOf(element));
    return true;
}

} // namespace

const QVector<QLatin1String> &fieldNames()
{
    // The order must match the Field values, which serve as index here, as slot in Texts and as
    // mask bit in the walks.
    static const QVector<QLatin1String> names {QLatin1String("in"), QLatin1String("out"), QLatin1String("name"),
        QLatin1String("comment"), QLatin1String("rating"), QLatin1String("color"), QLatin1String("timecode")};
    return names;
}

Texts textsOf(const QDomElement &element)
{
    Texts texts;
    for (int field = 0; field < FieldCount; ++field)
        texts[size_t(field)] = XmlUtils::readTextContainingElement(element, fieldNames().at(field));
    return texts;
}

// A "logentry", or a "marker" of the current layout; false when it holds no time.
bool logEntryFromTexts(const QDomElement &element, const Texts &texts, Qorm::LogEntryData &entry)
{
    const Media::Timecode inTime = interpretTimecode(text(texts, In));
    const Media::Timecode outTime = interpretTimecode(text(texts, Out));
    bool isNumber = false;
    // A missing or unreadable rating becomes 3 and the rest is held to 1 to 5: "high" gives 3, "9"
    // gives 5 and "-2" gives 1.
    int rating = text(texts, Rating).toInt(&isNumber);
    if (!isNumber)
        rating = 3;
    rating = qBound(1, rating, 5);
    if (inTime.isNull() && outTime.isNull())
        return false;
    entry = Qorm::LogEntryData(QImage(), text(texts, Name), inTime, outTime, text(texts, Comment), rating);
    entry.setCustomData(customOf(element));
    const QString colorName = text(texts, Color);
    if (!colorName.isEmpty()) {
        const QColor color = markerColorFromUserString(colorName);
        // An unknown colour name leaves the entry's default colour in place.
        if (color.isValid())
            entry.setColor(color);
    }
    return true;
}

bool markerFromTexts(
    const QDomElement &element, const Texts &texts, int version, Qorm::LogEntryData &entry, bool &capture)
{
    capture = false;
    if (version == 1)
        return readVersion1Marker(element, texts, entry);
    // The log-entry layout is tried first, so a marker with both an "in" and a "timecode" is a log
    // entry. Only one with neither in nor out time can become a capture marker.
    if (logEntryFromTexts(element, texts, entry))
        return true;
    capture = readVersion1Marker(element, texts, entry);
    return capture;
}

EntryWalk::EntryWalk(const QString &name)
    : SubtreeWalk(fieldNames())
    , m_name(name)
{
}

Texts EntryWalk::texts(const Found &entry) const
{
    Texts texts;
    for (int field = 0; field < FieldCount; ++field)
        texts[size_t(field)] = firstText(entry.target, field);
    return texts;
}

void EntryWalk::startElement(const QDomElement &element)
{
    // Seven fields give the mask 127, which asks for all of them.
    if (element.nodeName() == m_name)
        entries.append({element, openTarget((1u << FieldCount) - 1)});
}

} // namespace AssetIO::QormXMLEntries
