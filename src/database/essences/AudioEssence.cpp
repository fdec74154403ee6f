/*
 * Reads and writes the audio tracks of clips by giving one static description of the table to the
 * shared essence table code, which builds and runs the statements. That description holds the
 * field list and callbacks that name a field's column, turn a field into a bound value and turn a
 * cell back into a field. Compressions are names in the record but ids in the row, so both
 * conversions go through one shared name map. A name that gets no id is caught before the
 * statement runs, which makes inserts and updates fail instead of storing NULL.
 */
#include "database/essences/AudioEssence.h"
#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/essences/EssenceTable.h"
#include "database/maps/KeyValueMap.h"

#include <QDebug>

#include <algorithm>

namespace SQL {

namespace {

using Qorm::AudioEssenceData;
using Qorm::AudioEssenceDataField;

// Tracks beyond this many are kept, but a clip with more is unusual enough to tell.
constexpr int usualTrackLimit = 32;

// Built on the first call and then shared by toDBValue and fromDBValue. The reference is not const
// because looking up a name may add it.
Database::KeyValueMap &compressionMap()
{
    static Database::KeyValueMap map(QStringLiteral("velmorant"), QStringLiteral("audio_compression_types"),
        QStringLiteral("audio_compression_id"), QStringLiteral("name"));
    return map;
}

// Both halves of the test are needed, since a null value alone is no loss: an empty compression is
// properly stored as NULL. Only a name that is present and still converts to null stops the write.
bool compressionLost(const AudioEssenceData &essence, AudioEssenceDataField field, const QVariant &value)
{
    return field == Qorm::AudioEssenceCompression && !essence.compression().isEmpty() && value.isNull();
}

// The braces fill the table's members by position, so the texts and callbacks must stay in the
// order in which that struct declares them. The field list is asked for once, when the object is
// built.
const EssenceTable::Table<AudioEssenceData, AudioEssenceDataField> &table()
{
    static const EssenceTable::Table<AudioEssenceData, AudioEssenceDataField> audio {QStringLiteral("velmorant"),
        QStringLiteral("audio_essence"), QStringLiteral("audio_essence_id"), AudioEssence::audioEssenceDataFields(),
        &AudioEssence::dbFieldName, &AudioEssence::toDBValue, &AudioEssence::fromDBValue, &compressionLost};
    return audio;
}

} // namespace

// These texts are joined into the statements as they are, so each must be the exact column name.
// The switch has no default; a number outside the cases drops through to the warning.
QString AudioEssence::dbFieldName(Qorm::AudioEssenceDataField field)
{
    switch (field) {
    case Qorm::AudioEssenceID:
        return QStringLiteral("audio_essence_id");
    case Qorm::AudioEssenceFileID:
        return QStringLiteral("file_id");
    case Qorm::AudioEssenceClipID:
        return QStringLiteral("clip_id");
    case Qorm::AudioEssenceTrack:
        return QStringLiteral("track");
    case Qorm::AudioEssenceChannel:
        return QStringLiteral("channel");
    case Qorm::AudioEssenceBitDepth:
        return QStringLiteral("bit_depth");
    case Qorm::AudioEssenceSampleRate:
        return QStringLiteral("rate");
    case Qorm::AudioEssenceSampleCount:
        return QStringLiteral("sample_count");
    case Qorm::AudioEssenceCompression:
        return QStringLiteral("compression_id");
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

// Inserts, loads and row reading all walk this one list, so columns and values stay paired in
// whatever order it has. A field left out would be neither inserted nor loaded, and an update
// would pass over its mark. With nine fields, a row must have nine cells to be accepted.
QList<Qorm::AudioEssenceDataField> AudioEssence::audioEssenceDataFields()
{
    return {Qorm::AudioEssenceID, Qorm::AudioEssenceFileID, Qorm::AudioEssenceClipID, Qorm::AudioEssenceBitDepth,
        Qorm::AudioEssenceSampleRate, Qorm::AudioEssenceSampleCount, Qorm::AudioEssenceTrack, Qorm::AudioEssenceChannel,
        Qorm::AudioEssenceCompression};
}

QVariant AudioEssence::toDBValue(const Qorm::AudioEssenceData &essence, Qorm::AudioEssenceDataField field)
{
    switch (field) {
    case Qorm::AudioEssenceID:
        // An insert binds the id column too: a new record with id -1 sends NULL here and
        // afterwards takes the id that the insert reports.
        return essence.essenceID() < 0 ? EssenceTable::nullValue() : QVariant(essence.essenceID());
    case Qorm::AudioEssenceFileID:
        return essence.fileID();
    case Qorm::AudioEssenceClipID:
        return essence.clipID();
    case Qorm::AudioEssenceTrack:
        // Track 0 is a real track, so only negative numbers become NULL; reading turns NULL back
        // into -1.
        return essence.track() < 0 ? EssenceTable::nullValue() : QVariant(essence.track());
    case Qorm::AudioEssenceChannel:
        return essence.channel();
    case Qorm::AudioEssenceBitDepth:
        return uint(essence.bitDepth());
    case Qorm::AudioEssenceSampleRate:
        return uint(essence.sampleRate());
    case Qorm::AudioEssenceSampleCount:
        // An unset count binds a null of the 64-bit type. The width matters: at 48000 samples a
        // second a signed 32-bit count would run out after about 12.4 hours.
        return essence.sampleCount() ? QVariant(qlonglong(essence.sampleCount().value()))
                                     : QVariant(QVariant::LongLong);
    case Qorm::AudioEssenceCompression: {
        // Tested before the map is asked, so that an empty name is never looked up or added.
        if (essence.compression().isEmpty())
            return EssenceTable::nullValue();
        // This lookup can itself write to the name table. A negative id becomes null, which
        // compressionLost then recognises because the name is not empty.
        const int id = compressionMap().key(essence.compression());
        return id < 0 ? EssenceTable::nullValue() : QVariant(id);
    }
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

// The caller that fills whole rows does not look at the result, so a cell that gives false leaves
// that field as a new record has it and the rest of the row still loads.
bool AudioEssence::fromDBValue(
    Qorm::AudioEssenceData &essence, const QVariant &value, Qorm::AudioEssenceDataField field)
{
    // Keeps a missing number apart from 0, which a plain toInt() would not. The id fields use
    // toInt() directly, so NULL reads there as 0, which is no valid id.
    const Maybe<int> number = EssenceTable::intValue(value);
    switch (field) {
    case Qorm::AudioEssenceID:
        essence.setEssenceID(value.toInt());
        return true;
    case Qorm::AudioEssenceFileID:
        essence.setFileID(value.toInt());
        return true;
    case Qorm::AudioEssenceClipID:
        essence.setClipID(value.toInt());
        return true;
    case Qorm::AudioEssenceTrack:
        // -1 is the track of an essence without one.
        essence.setTrack(uint(number.valueOr(-1)));
        return true;
    case Qorm::AudioEssenceChannel:
        if (!number)
            return false;
        essence.setChannel(uint(number.value()));
        return true;
    case Qorm::AudioEssenceBitDepth:
        if (!number)
            return false;
        essence.setBitDepth(uint(number.value()));
        return true;
    case Qorm::AudioEssenceSampleRate:
        if (!number)
            return false;
        essence.setSampleRate(uint(number.value()));
        return true;
    case Qorm::AudioEssenceSampleCount: {
        // NULL is a state of its own, an unknown count, and must be handled before the conversion
        // could take it for 0.
        if (value.isNull()) {
            essence.setSampleCount(Maybe<long long>());
            return true;
        }
        bool ok = false;
        // Converted afresh from the cell because the number read above is only as wide as an int.
        const long long count = value.toLongLong(&ok);
        if (!ok)
            return false;
        essence.setSampleCount(Maybe<long long>(count));
        return true;
    }
    case Qorm::AudioEssenceCompression:
        essence.setCompression(Database::Util::toString(compressionMap().value(value.toInt())));
        return true;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field);
    return false;
}

// The connection is checked before any value is converted, because converting a compression name
// may already need the database.
bool AudioEssence::createAudioEssence(Qorm::AudioEssenceData &essence)
{
    if (!Database::Connection::instance(EssenceTable::connection)->connected())
        return false;
    return table().insert(
        essence, lcLibrary(), "SQL::AudioEssence::createAudioEssence to exec audio essence insert query");
}

// The second message also covers an id without a row: the empty result does not have the expected
// width.
Qorm::AudioEssenceData AudioEssence::getAudioEssence(int essenceId)
{
    return table().load(essenceId, lcLibrary(), "SQL::AudioEssenceInfo::getAudioEssence: no essence id:",
        "SQL::AudioEssenceInfo::getAudioEssence: incorrect number of values");
}

// The order text is appended directly after the placeholder, hence its leading space. The id as
// last key fixes the order of rows with equal track and channel, and the stable sort keeps it.
QList<Qorm::AudioEssenceData> AudioEssence::forClip(int clipId)
{
    // Every track is read, in the order callers rely on: updates and deletes that follow work on
    // the whole list.
    QList<AudioEssenceData> essences
        = table().forClip(clipId, QStringLiteral(" ORDER BY track, channel, audio_essence_id"), lcLibrary(),
            "AudioEssenceInfo::syncFromDatabase: incorrect number of values");
    if (essences.size() > usualTrackLimit)
        qCWarning(lcLibrary) << "SQL::AudioEssence::forClip - unexpectedly high number of audio tracks for" << clipId
                             << "tracks" << essences.size();
    // The statement's order is the same one: a sort moves the heavy records only when the server
    // sorted otherwise.
    if (!std::is_sorted(essences.cbegin(), essences.cend(), &audioEssencedSortLessThanByTrackThenChannel))
        std::stable_sort(essences.begin(), essences.end(), &audioEssencedSortLessThanByTrackThenChannel);
    return essences;
}

// Tracks of the same file fall together: rows with file ids 7, 7 and 9 give the set 7 and 9.
QSet<int> AudioEssence::fileIDsForClip(int clipId)
{
    return table().fileIdsForClip(clipId);
}

// With only the sample rate marked, the statement sets just the rate column. A compression name
// that cannot be stored stops the whole update, so the other marked fields are not written either.
Database::Util::UpdateResult AudioEssence::updateAudioEssence(Qorm::AudioEssenceData &essence)
{
    return table().update(essence, lcLibrary(), "SQL::AudioEssence::updateAudioEssence - failed to update");
}

bool AudioEssence::deleteAudioEssence(const int &essenceId)
{
    return table().remove(essenceId, lcLibrary(),
        "SQL::AudioEssence::deleteAudioEssence - failed to remove file from velmorant database");
}

// The record is not changed and still carries its id afterwards. One that was never inserted has
// id -1 and is refused.
bool AudioEssence::deleteAudioEssence(const Qorm::AudioEssenceData &essence)
{
    return deleteAudioEssence(essence.essenceID());
}

// Essences without a track (-1) come first, and track 0 channel 1 precedes track 1 channel 0.
// Equal pairs give false both ways, as the standard sort functions require.
bool AudioEssence::audioEssencedSortLessThanByTrackThenChannel(
    const Qorm::AudioEssenceData &a, const Qorm::AudioEssenceData &b)
{
    if (a.track() != b.track())
        return a.track() < b.track();
    return a.channel() < b.channel();
}

} // namespace SQL
