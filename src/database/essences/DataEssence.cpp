/*
 * Stores and loads the ancillary-data tracks of clips through the shared essence table code, which
 * gets a static description of the table and calls back here for column names and conversions.
 * Writing turns each field into a bound value, and loading runs the reverse conversion cell by
 * cell. The encoding is kept as a number and the caption type as a word, so no lookup table takes
 * part.
 */
#include "database/essences/DataEssence.h"
#include "LibraryLogging.h"

#include "database/essences/EssenceTable.h"

#include <QDebug>

namespace SQL {

namespace {

using Qorm::DataEssenceData;
using Qorm::DataEssenceDataField;

// The last member of the description, the check for lost values, is left at its null default: no
// conversion here depends on a name that might fail to be stored, and the shared code then skips
// the check.
const EssenceTable::Table<DataEssenceData, DataEssenceDataField> &table()
{
    static const EssenceTable::Table<DataEssenceData, DataEssenceDataField> data {QStringLiteral("velmorant"),
        QStringLiteral("data_essence"), QStringLiteral("data_essence_id"), DataEssence::dataEssenceDataFields(),
        &DataEssence::dbFieldName, &DataEssence::toDBValue, &DataEssence::fromDBValue};
    return data;
}

// The comparison is exact, including case. The words must agree with those that
// closedCaptionTypeToString gives on writing, or a stored type would come back as none. A null or
// empty text also ends up as none.
Qorm::ClosedCaptionType captionTypeFromString(const QString &text)
{
    if (text == QLatin1String("cea708"))
        return Qorm::CaptionCEA708;
    if (text == QLatin1String("cea608_line21"))
        return Qorm::CaptionCEA608Line21;
    if (text == QLatin1String("cea608_digital"))
        return Qorm::CaptionCEA608Digital;
    return Qorm::CaptionNone;
}

} // namespace

// The texts go into the statements unchanged and must equal the column names. Assignments of an
// update are built from them as well, for instance "channel=?".
QString DataEssence::dbFieldName(Qorm::DataEssenceDataField field)
{
    switch (field) {
    case Qorm::DataEssenceID:
        return QStringLiteral("data_essence_id");
    case Qorm::DataEssenceFileID:
        return QStringLiteral("file_id");
    case Qorm::DataEssenceClipID:
        return QStringLiteral("clip_id");
    case Qorm::DataEssenceTrack:
        return QStringLiteral("track");
    case Qorm::DataEssenceChannel:
        return QStringLiteral("channel");
    case Qorm::DataEssenceEncodingID:
        return QStringLiteral("encoding_id");
    case Qorm::DataEssenceCaptionType:
        return QStringLiteral("closed_caption_type");
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

// Position links a column to its cell: the third column selected is clip_id, and the third cell of
// the row is converted as the clip id. A new field needs an entry here as well as a case in the
// three switches.
QList<Qorm::DataEssenceDataField> DataEssence::dataEssenceDataFields()
{
    return {Qorm::DataEssenceID, Qorm::DataEssenceFileID, Qorm::DataEssenceClipID, Qorm::DataEssenceTrack,
        Qorm::DataEssenceChannel, Qorm::DataEssenceEncodingID, Qorm::DataEssenceCaptionType};
}

QVariant DataEssence::toDBValue(const Qorm::DataEssenceData &essence, Qorm::DataEssenceDataField field)
{
    switch (field) {
    case Qorm::DataEssenceID:
        // Id 0 is bound as it stands; only a negative id, as in a new record, becomes NULL.
        return essence.essenceID() < 0 ? EssenceTable::nullValue() : QVariant(essence.essenceID());
    case Qorm::DataEssenceFileID:
        return essence.fileID();
    case Qorm::DataEssenceClipID:
        return essence.clipID();
    case Qorm::DataEssenceTrack:
        return essence.track() < 0 ? EssenceTable::nullValue() : QVariant(essence.track());
    case Qorm::DataEssenceChannel:
        return essence.channel();
    case Qorm::DataEssenceEncodingID:
        // The enumerator's number is what the rows hold, so renumbering the enumeration would
        // change the meaning of stored data.
        return int(essence.encoding());
    case Qorm::DataEssenceCaptionType:
        // Stored as text, so here the words must stay stable rather than the enumerator numbers.
        return Qorm::closedCaptionTypeToString(essence.captionType());
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

// Each case either sets its field and gives true or leaves the record alone and gives false.
// Filling a row goes on after a false, so one unusable cell does not reject the row.
bool DataEssence::fromDBValue(Qorm::DataEssenceData &essence, const QVariant &value, Qorm::DataEssenceDataField field)
{
    const Maybe<int> number = EssenceTable::intValue(value);
    switch (field) {
    case Qorm::DataEssenceID:
        essence.setEssenceID(value.toInt());
        return true;
    case Qorm::DataEssenceFileID:
        essence.setFileID(value.toInt());
        return true;
    case Qorm::DataEssenceClipID:
        essence.setClipID(value.toInt());
        return true;
    case Qorm::DataEssenceTrack:
        // NULL becomes -1 and passes through the setter's unsigned parameter; toDBValue tests for
        // a negative track and writes NULL again.
        essence.setTrack(uint(number.valueOr(-1)));
        return true;
    case Qorm::DataEssenceChannel:
        if (!number)
            return false;
        essence.setChannel(uint(number.value()));
        return true;
    case Qorm::DataEssenceEncodingID:
        if (!number)
            return false;
        // Negative numbers are raised to 0 before the cast, so a stored -3 reads as encoding 0.
        essence.setEncoding(Media::AncEncodingId::AncEncodingId(std::max(0, number.value())));
        return true;
    case Qorm::DataEssenceCaptionType:
        // This case cannot fail: text that is not recognised sets the type to none instead of
        // keeping the old one.
        essence.setCaptionType(captionTypeFromString(Database::Util::toString(value)));
        return true;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field);
    return false;
}

// The id is set only after the insert succeeded and reported a valid id; until then the record
// keeps the one it had.
bool DataEssence::createDataEssence(Qorm::DataEssenceData &essence)
{
    return table().insert(
        essence, lcLibrary(), "SQL::DataEssence::createDataEssence to exec data essence insert query");
}

// An id that has no row is reported with the message about the number of values, since an empty
// result fails the width check.
Qorm::DataEssenceData DataEssence::getDataEssence(int essenceId)
{
    return table().load(essenceId, lcLibrary(), "SQL::DataEssenceInfo::getDataEssence: no essence id:",
        "SQL::DataEssenceInfo::getDataEssence: incorrect number of values");
}

// The order comes from the statement alone, with no sort afterwards. Track is not part of it; rows
// of one channel follow each other by id.
QList<Qorm::DataEssenceData> DataEssence::forClip(int clipId)
{
    return table().forClip(clipId, QStringLiteral(" ORDER BY channel, data_essence_id"), lcLibrary(),
        "DataEssenceInfo::syncFromDatabase: incorrect number of values");
}

// A set, because several tracks may lie in the same file; the ids come in no particular order.
QSet<int> DataEssence::fileIDsForClip(int clipId)
{
    return table().fileIdsForClip(clipId);
}

// When the statement reports no change, the row is looked up by id: if it exists, the values were
// already equal and the marks are cleared; if not, the update counts as failed.
Database::Util::UpdateResult DataEssence::updateDataEssence(Qorm::DataEssenceData &essence)
{
    return table().update(essence, lcLibrary(), "SQL::DataEssence::updateDataEssence - failed to update");
}

// Success means that the statement ran, not that a row was there, so deleting the same id twice
// gives true both times.
bool DataEssence::deleteDataEssence(const int &essenceId)
{
    return table().remove(
        essenceId, lcLibrary(), "SQL::DataEssence::deleteDataEssence - failed to remove file from velmorant database");
}

bool DataEssence::deleteDataEssence(const Qorm::DataEssenceData &essence)
{
    return deleteDataEssence(essence.essenceID());
}

} // namespace SQL
