/*
 * Converts sort orders, hits and result pages to and from QVariant maps for JSON. A page hands
 * each of its hits to ResultWithData, which builds on the id map of Result and adds the matching
 * record and the descriptive values. Reading follows the same path, ids first, because the ids
 * decide which records take the delivered data. Many keys are optional and leave their member
 * untouched when absent, so what a read yields depends partly on what the object held before. The
 * readers return true for whatever they are given; for sort orders and hits, isValid() tells
 * whether something usable arrived.
 */
#include "records/searchresults/SearchResults.h"
#include "LibraryLogging.h"

#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <QVariantList>
#include <QVariantMap>

#include <utility>

namespace Search {

namespace {

const QString fixedFieldKey = QStringLiteral("fixed_field");
const QString customFieldKey = QStringLiteral("custom_field");
const QString sortOrderKey = QStringLiteral("sort_order");

// The ids with their keys, in the order they are written.
struct IdKey
{
    // A pointer to member lets one loop read or write the id on whichever Result it runs for,
    // including the base part of a ResultWithData.
    int Result::*id;
    const char *key;
};
// Both toJSON() and fromJSON() walk this table, so an id added to Result travels only once it has
// a row here.
const IdKey idKeys[] = {
    {&Result::clipID, "clip_id"},
    {&Result::captureID, "capture_id"},
    {&Result::logEntryID, "log_entry_id"},
    {&Result::markerID, "marker_id"},
    {&Result::sequenceID, "sequence_id"},
    {&Result::projectID, "project_id"},
    {&Result::imageID, "image_id"},
    {&Result::fileID, "file_id"},
    {&Result::projectEntryID, "project_entry_id"},
    {&Result::projectClipID, "project_clip_id"},
    {&Result::mediaSpaceID, "media_space_id"},
    {&Result::sequenceMarkerID, "sequence_marker_id"},
};

QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// The text is parsed in the same format timecodeText() writes; the frame rate passed along is just
// a default-constructed one.
Media::Timecode timecodeFromText(const QString &text)
{
    return Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate());
}

} // namespace

SortDescription::SortDescription(Field field, Qt::SortOrder order)
    : fixedField(field)
    , order(order)
{
}

// fixedField stays NO_FIELD here, which is what lets the custom name take effect, since a fixed
// field would win.
SortDescription::SortDescription(QString customField, Qt::SortOrder order)
    : customFieldName(std::move(customField))
    , order(order)
{
}

// Both names count, even the one that loses: two orders with the same fixed field but different
// custom names are unequal although toJSON() writes the same map for them.
bool SortDescription::operator==(const SortDescription &other) const
{
    return order == other.order && fixedField == other.fixedField && customFieldName == other.customFieldName;
}

bool SortDescription::isValid() const
{
    return fixedField != NO_FIELD || !customFieldName.isEmpty();
}

// An order without any field still gives a map, holding the sort direction alone.
QVariant SortDescription::toJSON() const
{
    QVariantMap map;
    if (fixedField != NO_FIELD)
        map.insert(fixedFieldKey, fieldAsString(fixedField));
    else if (!customFieldName.isEmpty())
        map.insert(customFieldKey, customFieldName);
    map.insert(sortOrderKey, order == Qt::DescendingOrder ? QStringLiteral("descending") : QStringLiteral("ascending"));
    return map;
}

// Only the field named in the map is assigned and the other one keeps its value, so start from a
// default-constructed object to get exactly what the map describes.
bool SortDescription::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.contains(fixedFieldKey))
        fixedField = fieldFromString(map.value(fixedFieldKey).toString(), true);
    else if (map.contains(customFieldKey))
        customFieldName = map.value(customFieldKey).toString();
    // Unlike the fields, the direction is overwritten on each read: a missing key or a text other
    // than "descending" means ascending.
    order
        = map.value(sortOrderKey).toString() == QLatin1String("descending") ? Qt::DescendingOrder : Qt::AscendingOrder;
    return true;
}

Result::~Result() = default;

bool Result::isValid() const
{
    // The project, project-clip and sequence-marker ids name no hit of their own.
    return clipID > 0 || captureID > 0 || logEntryID > 0 || markerID > 0 || sequenceID > 0 || imageID > 0 || fileID > 0
        || projectEntryID > 0 || mediaSpaceID > 0;
}

QVariant Result::toJSON() const
{
    QVariantMap map;
    for (const IdKey &idKey : idKeys) {
        // Only -1 counts as unset here, so an id of 0 is written although isValid() would not
        // accept it.
        if (this->*idKey.id != -1)
            map.insert(QLatin1String(idKey.key), this->*idKey.id);
    }
    return map;
}

bool Result::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    for (const IdKey &idKey : idKeys) {
        if (idKey.id == &Result::sequenceMarkerID)
            continue; // written for the service's sake, never read back
        // An absent key leaves the id as it was. A value that is no number becomes 0, which
        // isValid() does not count as a hit.
        const auto it = map.constFind(QLatin1String(idKey.key));
        if (it != map.cend())
            this->*idKey.id = it.value().toInt();
    }
    return true;
}

ResultWithData::~ResultWithData() = default;

QVariant ResultWithData::toJSON() const
{
    // The qualified call picks the base version; a plain toJSON() would call this override again
    // without end.
    QVariantMap map = Result::toJSON().toMap();

    // Later ids win: the record of the last id set is the hit's data.
    const Qorm::SystemData *record = nullptr;
    // The order of these checks is the precedence: with clipID 5 and fileID 9 the file location
    // record ends up as the data.
    if (clipID != -1)
        record = &clipData;
    if (sequenceID != -1)
        record = &sequenceData;
    if (imageID != -1)
        record = &imageData;
    if (fileID != -1)
        record = &fileLocationData;
    if (projectEntryID != -1)
        record = &projectEntryData;
    // rawData replaces the chosen record's own JSON but does not stand alone: with none of the
    // five ids set, no data is written even if rawData is valid.
    if (record)
        map.insert(QStringLiteral("data"), rawData.isValid() ? rawData : record->toJSON(0));

    if (!name.isEmpty())
        map.insert(QStringLiteral("name"), name);
    if (!comment.isEmpty())
        map.insert(QStringLiteral("comment"), comment);
    // name() gives the colour as "#rrggbb", so an alpha value does not travel.
    if (color.isValid())
        map.insert(QStringLiteral("color"), color.name());
    // 0 is a real rating and is written; the default of -1 is left out.
    if (rating >= 0)
        map.insert(QStringLiteral("rating"), rating);
    // The same text goes out under extra keys for markers and log entries, but fromJSON() reads
    // just "in" and "out".
    if (!inTime.isNull()) {
        const QString text = timecodeText(inTime);
        map.insert(QStringLiteral("in"), text);
        if (markerID > 0)
            map.insert(QStringLiteral("time"), text);
        if (logEntryID > 0)
            map.insert(QStringLiteral("in_time"), text);
    }
    if (!outTime.isNull()) {
        const QString text = timecodeText(outTime);
        map.insert(QStringLiteral("out"), text);
        if (logEntryID > 0)
            map.insert(QStringLiteral("out_time"), text);
    }
    if (!thumbnail.isEmpty()) {
        map.insert(QStringLiteral("thumbnail"), thumbnail);
        map.insert(QStringLiteral("thumbnail_path"),
            ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, thumbnail));
    }
    return map;
}

bool ResultWithData::fromJSON(const QVariant &value)
{
    // Must come first: the table below copies the ids when it is built, so reading them later
    // would leave it with the old values.
    Result::fromJSON(value);
    const QVariantMap map = value.toMap();

    const QVariant data = map.value(QStringLiteral("data"));
    const std::pair<int, Qorm::SystemData *> records[] = {
        {clipID, &clipData},
        {sequenceID, &sequenceData},
        {imageID, &imageData},
        {fileID, &fileLocationData},
        {projectEntryID, &projectEntryData},
    };
    // Each record whose id is set is given the same data value, or an invalid QVariant when the
    // key is absent. rawData is not filled from it.
    for (const auto &record : records) {
        if (record.first == -1)
            continue;
        record.second->fromJSON(data);
        record.second->clearDirty();
    }

    // Name and comment become empty when their keys are absent, while the colour, rating, times
    // and thumbnail below keep their values.
    name = map.value(QStringLiteral("name")).toString();
    comment = map.value(QStringLiteral("comment")).toString();
    // When both keys are present, the text under "comments" replaces the one under "comment".
    const auto comments = map.constFind(QStringLiteral("comments"));
    if (comments != map.cend()) {
        qCWarning(lcLibrary) << "SearchResult::fromJSON: use 'comment' rather than 'comments'";
        comment = comments.value().toString();
    }
    if (map.contains(QStringLiteral("color")))
        color = QColor(map.value(QStringLiteral("color")).toString());
    if (map.contains(QStringLiteral("rating")))
        rating = map.value(QStringLiteral("rating")).toInt();
    if (map.contains(QStringLiteral("in")))
        inTime = timecodeFromText(map.value(QStringLiteral("in")).toString());
    if (map.contains(QStringLiteral("out")))
        outTime = timecodeFromText(map.value(QStringLiteral("out")).toString());
    if (map.contains(QStringLiteral("thumbnail")))
        thumbnail = map.value(QStringLiteral("thumbnail")).toString();
    return true;
}

QVariant ResultFromCache::toJSON() const
{
    QVariantMap map;
    if (!cacheID.isNull())
        map.insert(QStringLiteral("cache_id"), uuidToStrippedString(cacheID));
    map.insert(QStringLiteral("complete"), complete);
    map.insert(QStringLiteral("total"), total);
    map.insert(QStringLiteral("start"), start);
    map.insert(QStringLiteral("range"), range);
    QVariantList list;
    for (const ResultWithData &result : results)
        list << result.toJSON();
    map.insert(QStringLiteral("results"), list);
    map.insert(QStringLiteral("description"), description);
    // Widened to 64 bits so that start plus range cannot overflow. With a total of 100 and a range
    // of 25, start 50 gives 100 > 75 and more to come; start 75 gives 100 > 100 and none.
    map.insert(QStringLiteral("more_available"), qint64(total) > qint64(start) + range);
    return map;
}

bool ResultFromCache::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.contains(QStringLiteral("cache_id")))
        cacheID = QUuid(map.value(QStringLiteral("cache_id")).toString());
    if (map.contains(QStringLiteral("complete")))
        complete = map.value(QStringLiteral("complete")).toBool();
    // These three fall back to 0 when absent, whereas cacheID and complete keep their values.
    total = map.value(QStringLiteral("total")).toInt();
    start = map.value(QStringLiteral("start")).toInt();
    range = map.value(QStringLiteral("range")).toInt();
    const QVariantList list = map.value(QStringLiteral("results")).toList();
    // Hits are appended to what results already holds. Those without a valid id are dropped, so a
    // page can hold fewer hits than its range says.
    for (const QVariant &element : list) {
        ResultWithData result;
        result.fromJSON(element);
        if (result.isValid())
            results << result;
    }
    return true;
}

} // namespace Search
