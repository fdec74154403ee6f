/*
 * Holds a sequence record's fields, converts them to and from a JSON map, and marks changed fields
 * so that a dirty-only write can be limited to them. Four document references (AAF, XML, vrok
 * edit, proxy file) are each paired with a write time. Their setters share one helper that stamps
 * the current time, while fromJSON assigns reference and time directly. A caller with its own
 * write time must therefore set it after the document, or the stamp replaces it. The asset part is
 * delegated to the asset helpers before the sequence's own keys are handled.
 */
#include "records/projects/SequenceData.h"
#include "LibraryLogging.h"

#include "records/base/RecordClock.h"
#include "util/resourcefiles/ResourceLocation.h"

namespace Qorm {

namespace {
// toJSON and fromJSON share these keys, so changing one changes both directions at once.
const QString SequenceIdKey = QStringLiteral("sequence_id");
const QString NameKey = QStringLiteral("name");
const QString EntriesKey = QStringLiteral("entries");
const QString VideoFrameRateKey = QStringLiteral("video_frame_rate");
const QString ProjectIdKey = QStringLiteral("project_id");
const QString AafKey = QStringLiteral("aaf");
const QString AafWriteTimeKey = QStringLiteral("aaf_write_time");
const QString XmlKey = QStringLiteral("xml");
const QString XmlWriteTimeKey = QStringLiteral("xml_write_time");
const QString VrokEditKey = QStringLiteral("vrok_edit");
// Written and read without the underscore between "edit" and "write".
const QString VrokEditWriteTimeKey = QStringLiteral("vrok_editwrite_time");
const QString ProxyFilenameKey = QStringLiteral("proxy_filename");
// Written only: the path is derived from the proxy filename, and fromJSON does not read it back.
const QString ProxyPathKey = QStringLiteral("proxy_path");
const QString ProxyWriteTimeKey = QStringLiteral("proxy_write_time");
const QString StartTimecodeKey = QStringLiteral("start_timecode");
const QString EndTimecodeKey = QStringLiteral("end_timecode");
const QString OwnerKey = QStringLiteral("owner");

// Texts go out as text, never as null.
QString nonNull(const QString &text)
{
    // A QString that was never assigned, or that clear() has emptied, is null as well as empty.
    // The replacement is empty but not null.
    return text.isNull() ? QString(QLatin1String("")) : text;
}
} // namespace

SequenceData::SequenceData()
{
    assetData().setAssetDataType(SequenceAssetType);
}

int SequenceData::databaseEntryID() const
{
    // Still works on the same id as before; each call only adds a warning to the log.
    qCWarning(lcLibrary) << "SequenceData::databaseEntryID() is deprecated. prefer sequenceID";
    return m_sequenceID;
}

void SequenceData::setDatabaseEntryID(int id)
{
    qCWarning(lcLibrary) << "SequenceData::setDatabaseEntryID() is deprecated. prefer setSequenceID";
    m_sequenceID = id;
}

void SequenceData::setOwner(const OwnerData &owner)
{
    m_owner = owner;
    // Marks without comparing, so setting an equal owner again also puts it into the next
    // dirty-only write.
    markDirty(SequenceFieldOwner);
}

// Common path of the four document setters. The reference and its write time are separate fields
// with separate marks, so a new reference normally marks two fields.
void SequenceData::stampDocument(
    QString &reference, const QString &text, int field, QDateTime &writeTime, int timeField)
{
    // When setField reports no change the write time stays as it was, so assigning the same
    // reference again does not make the document look newer.
    if (!setField(reference, text, field))
        return;
    const QDateTime now = RecordClock::nowUtc();
    if (now != writeTime) {
        // Stored in whole seconds: a clock reading of 12:00:05.250 is kept as 12:00:05.
        writeTime = stripMilliseconds(now);
        markDirty(timeField);
    }
}

void SequenceData::setAaf(const QString &aaf)
{
    stampDocument(m_aaf, aaf, SequenceFieldAaf, m_aafWriteTime, SequenceFieldAafWriteTime);
}

void SequenceData::setVrokEdit(const QString &vrokEdit)
{
    stampDocument(m_vrokEdit, vrokEdit, SequenceFieldVrokEdit, m_vrokEditWriteTime, SequenceFieldVrokEditWriteTime);
}

void SequenceData::setXml(const QString &xml)
{
    stampDocument(m_xml, xml, SequenceFieldXml, m_xmlWriteTime, SequenceFieldXmlWriteTime);
}

void SequenceData::setProxyFile(const QString &proxyFile)
{
    stampDocument(m_proxyFile, proxyFile, SequenceFieldProxyFile, m_proxyWriteTime, SequenceFieldProxyWriteTime);
}

// Common path of the four explicit write-time setters. It leaves the document reference alone and
// marks only the time field it is given.
void SequenceData::setWriteTime(QDateTime &writeTime, const QDateTime &time, int field)
{
    if (time == writeTime)
        return;
    writeTime = stripMilliseconds(time);
    markDirty(field);
}

void SequenceData::setAafWriteTime(const QDateTime &time)
{
    setWriteTime(m_aafWriteTime, time, SequenceFieldAafWriteTime);
}

void SequenceData::setVrokEditWriteTime(const QDateTime &time)
{
    setWriteTime(m_vrokEditWriteTime, time, SequenceFieldVrokEditWriteTime);
}

void SequenceData::setXmlWriteTime(const QDateTime &time)
{
    setWriteTime(m_xmlWriteTime, time, SequenceFieldXmlWriteTime);
}

void SequenceData::setProxyWriteTime(const QDateTime &time)
{
    setWriteTime(m_proxyWriteTime, time, SequenceFieldProxyWriteTime);
}

// Turns the record into one without a sequence id, so toJSON leaves the id key out. The entries
// stay in the list; with forgetEntryIDs false they also keep their own database ids.
void SequenceData::detachFromDatabase(bool forgetEntryIDs)
{
    assetData().detachFromDatabase();
    m_sequenceID = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        SequenceEntryData &entry = m_entries[i];
        if (forgetEntryIDs)
            entry.setDatabaseEntryID(-1);
        // The entry loses its sequence and is numbered by its place in the list: three entries get
        // 0, 1 and 2.
        entry.setIndexInSequence(-1, i);
        // Must come after the setters above, whose changes could otherwise leave the entry marked.
        entry.clearDirty();
    }
}

// Passes the clearing on to the parts that keep marks of their own, the asset data and each entry.
void SequenceData::innerClearDirty()
{
    assetData().clearDirty();
    for (SequenceEntryData &entry : m_entries)
        entry.clearDirty();
}

QVariant SequenceData::toJSON(int flags) const
{
    QVariantMap map;
    // Only the dirty-only bit is handed on; other flags do not reach the asset part.
    assetToJSON(map, flags & DirtyOnly);
    // The full form writes a key when its condition holds; the dirty-only form whenever its field
    // is marked, emptied values included, so that an update can clear them on the server.
    const auto writes = [this, flags](int field, bool condition) { return writesField(flags, field, condition); };

    // Not tied to a mark, so a dirty-only update still says which sequence it belongs to.
    if (m_sequenceID != -1)
        map.insert(SequenceIdKey, m_sequenceID);
    if (writes(SequenceFieldName, true))
        map.insert(NameKey, nonNull(m_name));
    // Entries have no field mark here: a non-empty list goes out whole in both forms, each entry
    // in full. An empty list writes no key, and fromJSON then keeps the entries it holds.
    if (!m_entries.isEmpty()) {
        QVariantList entries;
        entries.reserve(m_entries.size());
        for (const SequenceEntryData &entry : m_entries)
            entries.append(entry.toJSON(0));
        map.insert(EntriesKey, entries);
    }
    if (writes(SequenceFieldVideoFrameRate, !m_videoFrameRate.isNull()))
        map.insert(
            VideoFrameRateKey, m_videoFrameRate.isNull() ? nullValue() : QVariant(m_videoFrameRate.toRationalString()));
    // An unset project goes out as the number -1, not as null.
    if (writes(SequenceFieldProjectID, true))
        map.insert(ProjectIdKey, m_projectID);
    // With the reference emptied and marked, the full form leaves "aaf" out while the dirty-only
    // form sends it as an empty text.
    if (writes(SequenceFieldAaf, !m_aaf.isEmpty()))
        map.insert(AafKey, nonNull(m_aaf));
    if (writes(SequenceFieldAafWriteTime, m_aafWriteTime.isValid()))
        map.insert(AafWriteTimeKey, dateToStringOrNull(m_aafWriteTime));
    if (writes(SequenceFieldXml, !m_xml.isEmpty()))
        map.insert(XmlKey, nonNull(m_xml));
    if (writes(SequenceFieldXmlWriteTime, m_xmlWriteTime.isValid()))
        map.insert(XmlWriteTimeKey, dateToStringOrNull(m_xmlWriteTime));
    if (writes(SequenceFieldVrokEdit, !m_vrokEdit.isEmpty()))
        map.insert(VrokEditKey, nonNull(m_vrokEdit));
    if (writes(SequenceFieldVrokEditWriteTime, m_vrokEditWriteTime.isValid()))
        map.insert(VrokEditWriteTimeKey, dateToStringOrNull(m_vrokEditWriteTime));
    if (writes(SequenceFieldProxyFile, true))
        map.insert(ProxyFilenameKey, nonNull(m_proxyFile));
    // The path follows the filename's mark, having none of its own. For an emptied proxy the
    // filename goes out as empty text and no path is built.
    if (writes(SequenceFieldProxyFile, true) && !m_proxyFile.isEmpty())
        map.insert(ProxyPathKey, ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeProxy, m_proxyFile));
    if (writes(SequenceFieldProxyWriteTime, m_proxyWriteTime.isValid()))
        map.insert(ProxyWriteTimeKey, dateToStringOrNull(m_proxyWriteTime));
    // Start and end share one field, so they are written together or not at all.
    if (writes(SequenceFieldTimecodePeriod, m_timecodePeriod.isValid())) {
        map.insert(StartTimecodeKey, timecodeToJSON(m_timecodePeriod.start()));
        map.insert(EndTimecodeKey, timecodeToJSON(m_timecodePeriod.end()));
    }
    if (writes(SequenceFieldOwner, m_owner.isValid()))
        map.insert(OwnerKey, m_owner.isValid() ? m_owner.toJSON() : nullValue());
    return map;
}

bool SequenceData::fromJSON(const QVariant &value)
{
    // Decides the return value alone; the sequence's own keys are read even when this is false.
    const bool assetRead = assetFromJSON(value);
    const QVariantMap map = value.toMap();
    // Id, name and entries are not reset beforehand, so a reply without these keys leaves the held
    // values in place.
    readField(map, SequenceIdKey, -1, [this](const QVariant &v) { m_sequenceID = v.toInt(); });
    readField(map, NameKey, SequenceFieldName, [this](const QVariant &v) { m_name = v.toString(); });
    // Read again into the same record, the entries replace those held rather than doubling.
    readField(map, EntriesKey, -1, [this](const QVariant &v) {
        QList<SequenceEntryData> read;
        const QVariantList elements = v.toList();
        read.reserve(elements.size());
        for (const QVariant &element : elements) {
            SequenceEntryData entry;
            // An element that cannot be read is skipped and the later ones move up: if the second
            // of three fails, two entries remain.
            if (entry.fromJSON(element))
                read.append(entry);
        }
        // Assigned once the whole list is read; an empty list in the reply empties the record's
        // entries.
        m_entries = read;
    });

    // These fields are reset first, so that a key the reply leaves out clears its field.
    m_videoFrameRate = Media::FrameRate();
    readField(map, VideoFrameRateKey, SequenceFieldVideoFrameRate,
        [this](const QVariant &v) { m_videoFrameRate = Media::FrameRate::fromRationalString(v.toString()); });
    m_projectID = -1;
    readField(map, ProjectIdKey, SequenceFieldProjectID, [this](const QVariant &v) { m_projectID = v.toInt(); });
    // The documents are assigned as read: reading is no new reference and stamps no time.
    const auto readText = [this, &map](const QString &key, int field, QString &text) {
        text.clear();
        readField(map, key, field, [&text](const QVariant &v) { text = v.toString(); });
    };
    const auto readTime = [this, &map](const QString &key, int field, QDateTime &time) {
        time = QDateTime();
        readField(map, key, field, [&time](const QVariant &v) { time = dateFromString(v.toString()); });
    };
    readText(AafKey, SequenceFieldAaf, m_aaf);
    readTime(AafWriteTimeKey, SequenceFieldAafWriteTime, m_aafWriteTime);
    readText(XmlKey, SequenceFieldXml, m_xml);
    readTime(XmlWriteTimeKey, SequenceFieldXmlWriteTime, m_xmlWriteTime);
    readText(VrokEditKey, SequenceFieldVrokEdit, m_vrokEdit);
    readTime(VrokEditWriteTimeKey, SequenceFieldVrokEditWriteTime, m_vrokEditWriteTime);
    readText(ProxyFilenameKey, SequenceFieldProxyFile, m_proxyFile);
    readTime(ProxyWriteTimeKey, SequenceFieldProxyWriteTime, m_proxyWriteTime);

    // An end without a start is no period.
    m_timecodePeriod = Media::TimecodePeriod();
    // The end is fetched inside the start's handler, since the period is built from both at once.
    readField(map, StartTimecodeKey, SequenceFieldTimecodePeriod, [this, &map](const QVariant &v) {
        m_timecodePeriod = Media::TimecodePeriod(timecodeFromJSON(v), timecodeFromJSON(map.value(EndTimecodeKey)));
    });
    m_owner = OwnerData();
    readField(map, OwnerKey, SequenceFieldOwner, [this](const QVariant &v) { m_owner.fromJSON(v); });
    return assetRead;
}

} // namespace Qorm
