/*
 * Moves video essences between rows of velmorant.video_essence and VideoEssenceData records, and
 * answers lookups by clip. A single table object, built on first use, ties the field list to the
 * conversion functions, and creating, loading, updating and deleting go through it. Lookups by
 * clip check the id, run a SELECT of their own and read just the columns they need, except
 * forClip, which finds the essence id and then loads the whole record. Codec names take a detour
 * through a shared map of names and ids. While a row is loaded the record is filled field by
 * field, and some conversions look at fields set before them, so the order of the field list
 * matters.
 */
#include "database/essences/VideoEssence.h"
#include "LibraryLogging.h"

#include "database/core/QueryHelpers.h"
#include "database/essences/EssenceTable.h"
#include "database/essences/ImageSequenceFrames.h"
#include "database/maps/KeyValueMap.h"
#include "media/core/AspectRatio.h"
#include "media/core/FrameRate.h"

#include <QDebug>

#include <algorithm>

namespace SQL::VideoEssence {

namespace {

using Qorm::VideoEssenceData;
using Qorm::VideoEssenceDataField;

const QString connection = QStringLiteral("velmorant");

// Shorter texts are the old four-number form, read at the essence's frame rate.
constexpr int rateQualifiedMinimum = 12;

// Built at the first call and shared by the whole process from then on. The reference is not const
// because asking for the key of an unknown name can add that name.
Database::KeyValueMap &codecMap()
{
    static Database::KeyValueMap map(QStringLiteral("velmorant"), QStringLiteral("video_codecs"),
        QStringLiteral("video_codec_id"), QStringLiteral("name"));
    return map;
}

// Tells a codec name that could not be stored from one that was never set, since toDBValue gives
// null for both. An empty name with a null value is no loss; a name whose key came back as -1 also
// gives null, and that one is reported.
bool codecLost(const VideoEssenceData &essence, VideoEssenceDataField field, const QVariant &value)
{
    return field == Qorm::VideoEssenceCodecName && !essence.legacyCodecName().isEmpty() && value.isNull();
}

// Built once, so the field list is taken at the first call and stays the same afterwards. The
// functions are handed over as pointers, which means a change in a conversion function reaches
// inserts, loads and updates alike.
const EssenceTable::Table<VideoEssenceData, VideoEssenceDataField> &table()
{
    static const EssenceTable::Table<VideoEssenceData, VideoEssenceDataField> video {QStringLiteral("velmorant"),
        QStringLiteral("video_essence"), QStringLiteral("video_essence_id"), videoEssenceDataFields(), &dbFieldName,
        &toDBValue, &fromDBValue, &codecLost};
    return video;
}

// Reads a text that carries its own frame rate. The rate argument is therefore just a
// default-constructed one, and no essence record is needed.
Media::Timecode rateQualified(const QVariant &value)
{
    return Media::Timecode::fromString(
        Database::Util::toString(value), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// Chooses the reading by the length of the text. "01:00:00:00" has 11 characters, fewer than 12,
// and is read at the essence's frame rate; a text of 12 or more goes to rateQualified. The essence
// must already have its frame rate when this runs, or the short form is read at the wrong one.
Media::Timecode storedTimecode(const VideoEssenceData &essence, const QVariant &value)
{
    const QString text = Database::Util::toString(value);
    if (text.isEmpty())
        return Media::Timecode();
    if (text.size() < rateQualifiedMinimum)
        return Media::Timecode::fromString(text, essence.frameRate());
    return rateQualified(value);
}

// Gives one side of a frame size that is never negative: 1920 stays 1920, while -5, null or a text
// that is no number becomes 0.
int sizeTerm(const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::max(0, number) : 0;
}

} // namespace

QString dbFieldName(Qorm::VideoEssenceDataField field)
{
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator that has no case. Whatever leaves the switch ends at the warning below.
    switch (field) {
    case Qorm::EssenceEssenceId:
        return QStringLiteral("video_essence_id");
    case Qorm::EssenceFileId:
        return QStringLiteral("file_id");
    case Qorm::EssenceClipId:
        return QStringLiteral("clip_id");
    case Qorm::EssenceTrack:
        return QStringLiteral("video_track");
    case Qorm::EssenceChannel:
        break;
    case Qorm::VideoEssenceEncodingId:
        return QStringLiteral("encoding_id");
    case Qorm::VideoEssenceCodecName:
        return QStringLiteral("video_codec_id");
    case Qorm::VideoEssenceFourCC:
        return QStringLiteral("video_fcc");
    case Qorm::VideoEssenceWidth:
        return QStringLiteral("width");
    case Qorm::VideoEssenceHeight:
        return QStringLiteral("height");
    case Qorm::VideoEssenceFrameRate:
        return QStringLiteral("video_frame_rate");
    case Qorm::VideoEssenceAspectRatio:
        return QStringLiteral("aspect_ratio");
    case Qorm::VideoEssenceTimecodeStart:
        return QStringLiteral("timecode_start");
    case Qorm::VideoEssenceTimecodeEnd:
        return QStringLiteral("timecode_end");
    case Qorm::VideoEssenceDataRate:
        return QStringLiteral("datarate");
    case Qorm::VideoEssenceGopLength:
        return QStringLiteral("gop_length");
    case Qorm::VideoEssenceDominance:
        return QStringLiteral("polarity");
    case Qorm::VideoEssenceImageSequence:
        return QStringLiteral("is_image_sequence");
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

// The channel is absent because it has no column. A field added here also needs its case in
// dbFieldName, toDBValue and fromDBValue, otherwise it ends at their warnings.
QList<Qorm::VideoEssenceDataField> videoEssenceDataFields()
{
    return {Qorm::EssenceEssenceId, Qorm::EssenceFileId, Qorm::EssenceClipId, Qorm::VideoEssenceEncodingId,
        Qorm::VideoEssenceCodecName, Qorm::VideoEssenceFourCC, Qorm::VideoEssenceWidth, Qorm::VideoEssenceHeight,
        Qorm::VideoEssenceFrameRate, Qorm::EssenceTrack, Qorm::VideoEssenceAspectRatio, Qorm::VideoEssenceTimecodeStart,
        Qorm::VideoEssenceTimecodeEnd, Qorm::VideoEssenceDataRate, Qorm::VideoEssenceGopLength,
        Qorm::VideoEssenceDominance, Qorm::VideoEssenceImageSequence};
}

// The three named words are read back by dominanceTypeFromString to the same value; "default" is
// not among the words it knows and comes back as undefined.
QString dominanceTypeToString(Media::FrameFormat::Dominance dominance)
{
    switch (dominance) {
    case Media::FrameFormat::DominanceProgressive:
        return QStringLiteral("progressive");
    case Media::FrameFormat::DominanceTopFieldFirst:
        return QStringLiteral("top_field_first");
    case Media::FrameFormat::DominanceBottomFieldFirst:
        return QStringLiteral("bottom_field_first");
    default:
        return QStringLiteral("default");
    }
}

Media::FrameFormat::Dominance dominanceTypeFromString(const QString &text)
{
    if (text == QLatin1String("progressive"))
        return Media::FrameFormat::DominanceProgressive;
    if (text == QLatin1String("bottom_field_first"))
        return Media::FrameFormat::DominanceBottomFieldFirst;
    if (text == QLatin1String("top_field_first"))
        return Media::FrameFormat::DominanceTopFieldFirst;
    // Reached by "default", by an empty text and by a word in other letter case, since the
    // comparisons are exact.
    return Media::FrameFormat::DominanceUndefined;
}

QVariant toDBValue(const Qorm::VideoEssenceData &essence, Qorm::VideoEssenceDataField field)
{
    // Negative numbers stand for "not set" in the record and become null in the row: -1 is bound
    // as null, 0 as 0. fromDBValue turns null back into -1 for the track, the data rate and the
    // GOP length.
    const auto orNull = [](int value) { return value < 0 ? EssenceTable::nullValue() : QVariant(value); };
    switch (field) {
    case Qorm::EssenceEssenceId:
        return orNull(essence.essenceID());
    case Qorm::EssenceFileId:
        return essence.fileID();
    case Qorm::EssenceClipId:
        return essence.clipID();
    case Qorm::EssenceTrack:
        return orNull(essence.track());
    case Qorm::EssenceChannel:
        break;
    case Qorm::VideoEssenceEncodingId:
        // The record's own id: one the catalogue does not know is kept as it was read.
        return essence.encodingID();
    case Qorm::VideoEssenceCodecName:
        // Tested before the map is asked, so that an essence without codec name never puts an
        // empty name into the name table.
        if (essence.legacyCodecName().isEmpty())
            return EssenceTable::nullValue();
        // A negative key means the name has no id. The null that results, next to a name that is
        // not empty, is what codecLost looks for.
        return orNull(codecMap().key(essence.legacyCodecName()));
    case Qorm::VideoEssenceFourCC:
        return essence.fourCC().toString();
    case Qorm::VideoEssenceWidth:
        return essence.frameSize().width();
    case Qorm::VideoEssenceHeight:
        return essence.frameSize().height();
    case Qorm::VideoEssenceFrameRate:
        return essence.frameRate().toRationalString();
    case Qorm::VideoEssenceAspectRatio:
        return essence.displayAspectRatio().toString();
    case Qorm::VideoEssenceTimecodeStart:
        // Written with the rate, so that timecodeStart and timecodePeriod can read the text later
        // without loading the essence's frame rate.
        return essence.timecodeStart().toString(Media::Timecode::FormatWithRate);
    case Qorm::VideoEssenceTimecodeEnd:
        return essence.timecodeEnd().toString(Media::Timecode::FormatWithRate);
    case Qorm::VideoEssenceDataRate:
        return orNull(essence.dataRate());
    case Qorm::VideoEssenceGopLength:
        return orNull(essence.gopLength());
    case Qorm::VideoEssenceDominance:
        return dominanceTypeToString(essence.dominance());
    case Qorm::VideoEssenceImageSequence:
        return essence.isImageSequence();
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

bool fromDBValue(Qorm::VideoEssenceData &essence, const QVariant &value, Qorm::VideoEssenceDataField field)
{
    switch (field) {
    case Qorm::EssenceEssenceId:
        essence.setEssenceID(value.toInt());
        return true;
    case Qorm::EssenceFileId:
        essence.setFileID(value.toInt());
        return true;
    case Qorm::EssenceClipId:
        essence.setClipID(value.toInt());
        return true;
    case Qorm::EssenceTrack:
        // A value that holds no number becomes -1, which as a 32-bit uint is 4294967295. On the
        // way back the int parameter of orNull makes it -1 again, and null is stored.
        essence.setTrack(uint(EssenceTable::intValue(value).valueOr(-1)));
        return true;
    case Qorm::EssenceChannel:
        break;
    case Qorm::VideoEssenceEncodingId:
        essence.setEncodingID(value.toInt());
        return true;
    case Qorm::VideoEssenceCodecName:
        // A null column clears the name without asking the map, because toInt would turn null into
        // 0 and look up an id that the row does not contain.
        essence.setLegacyCodecName(
            value.isNull() ? QString() : Database::Util::toString(codecMap().value(value.toInt())));
        return true;
    case Qorm::VideoEssenceFourCC:
        essence.setFourCC(Media::FourCC(Database::Util::toString(value)));
        return true;
    case Qorm::VideoEssenceWidth:
        // Each term keeps the other, so the row gives both whichever is read first.
        essence.setFrameSize(Media::FrameSize(sizeTerm(value), std::max(0, essence.frameSize().height())));
        return true;
    case Qorm::VideoEssenceHeight:
        // The width read before is carried over, and a negative one from a record not yet filled
        // counts as 0. Reading 1920 and then 1080 ends with 1920 by 1080.
        essence.setFrameSize(Media::FrameSize(std::max(0, essence.frameSize().width()), sizeTerm(value)));
        return true;
    case Qorm::VideoEssenceFrameRate:
        essence.setFrameRate(Media::FrameRate::fromRationalString(Database::Util::toString(value)));
        return true;
    case Qorm::VideoEssenceAspectRatio: {
        // An unset or unreadable ratio leaves the one the encoding gave; a square one is believed
        // only for a square frame.
        const QString text = Database::Util::toString(value);
        // This text stands for an unset ratio and is caught before parsing. Returning true here
        // and below means the field was handled, although the record is left as it was.
        if (text == QLatin1String("-1:-1"))
            return true;
        const Media::AspectRatio ratio = Media::AspectRatio::fromString(text, Media::AspectRatio::Display);
        if (!ratio.isValid())
            return true;
        // The test relies on width and height having been read already. A square ratio is skipped
        // for a frame of 1920 by 1080 and taken for one of 1080 by 1080.
        const Media::FrameSize size = essence.frameSize();
        if (ratio == Media::AspectRatio(Media::AspectRatio::Square) && size.width() != size.height())
            return true;
        essence.setDisplayAspectRatio(ratio);
        return true;
    }
    case Qorm::VideoEssenceTimecodeStart:
        // Both timecodes may need the frame rate set by an earlier field, see storedTimecode.
        essence.setTimecodeStart(storedTimecode(essence, value));
        return true;
    case Qorm::VideoEssenceTimecodeEnd:
        essence.setTimecodeEnd(storedTimecode(essence, value));
        return true;
    case Qorm::VideoEssenceDataRate:
        // Null has to be told apart from a stored 0, which toInt alone would not do. The -1 goes
        // back to null in toDBValue.
        essence.setDataRate(value.isNull() ? -1 : value.toInt());
        return true;
    case Qorm::VideoEssenceGopLength:
        essence.setGOPLength(value.isNull() ? -1 : value.toInt());
        return true;
    case Qorm::VideoEssenceDominance:
        essence.setDominance(dominanceTypeFromString(Database::Util::toString(value)));
        return true;
    case Qorm::VideoEssenceImageSequence:
        essence.setIsImageSequence(value.toBool());
        return true;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field);
    return false;
}

bool createVideoEssence(Qorm::VideoEssenceData &essence)
{
    return table().insert(
        essence, lcLibrary(), "SQL::VideoEssence::createVideoEssence to exec video essence insert query");
}

Qorm::VideoEssenceData getVideoEssence(int essenceId)
{
    return table().load(essenceId, lcLibrary(), "SQL::VideoEssenceInfo::getVideoEssence: no essence id:",
        "SQL::VideoEssenceInfo::getVideoEssence: incorrect number of values");
}

Database::Util::UpdateResult updateVideoEssence(Qorm::VideoEssenceData &essence)
{
    return table().update(essence, lcLibrary(), "SQL::VideoEssence::updateVideoEssence - failed to update");
}

bool deleteVideoEssence(int essenceId)
{
    return table().remove(essenceId, lcLibrary(),
        "SQL::VideoEssence::deleteVideoEssence - failed to remove file from velmorant database");
}

// Goes by the id alone; the other fields of the record play no part. A record that has no valid id
// gives false, as in the overload above.
bool deleteVideoEssence(const Qorm::VideoEssenceData &essence)
{
    return deleteVideoEssence(essence.essenceID());
}

// Works in two statements: the first finds the essence id of the clip, the second loads the whole
// record by that id.
QList<Qorm::VideoEssenceData> forClip(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return {};
    const int essenceId = querySingleInt(
        QStringLiteral("SELECT video_essence_id FROM velmorant.video_essence WHERE clip_id = ?"), connection, {clipId});
    if (!Database::Util::isValidDatabaseID(essenceId))
        return {};
    return {getVideoEssence(essenceId)};
}

int fileIDforClip(int clipId)
{
    // An invalid clip id skips the statement and becomes -1, so it shares the warning and the
    // result with a clip for which no file was found.
    const int fileId = Database::Util::isValidDatabaseID(clipId)
        ? querySingleInt(
            QStringLiteral("SELECT file_id FROM velmorant.video_essence WHERE clip_id = ?"), connection, {clipId})
        : -1;
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "VideoEssenceInfo::forClip: no file id for clip" << clipId;
        return -1;
    }
    return fileId;
}

QSet<int> fileIDsForClip(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return {};
    // The flag, the file id and the essence id come from one statement, so they describe the same
    // row when the choice below is made.
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral(
            "SELECT file_id, is_image_sequence, video_essence_id FROM velmorant.video_essence WHERE clip_id = ?"),
        connection, 3, {clipId});
    if (values.size() != 3)
        return {};
    // For an image sequence the row's own file_id is passed over, and the files come from the
    // frames linked to the essence id in the third column.
    if (values.at(1).toInt() != 0)
        return ImageSequence::imageFilesForVideoEssence(values.at(2).toInt());
    return {values.at(0).toInt()};
}

Media::TimecodePeriod timecodePeriod(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return Media::TimecodePeriod();
    // Reads the two columns without building a record. Anything other than two values, such as no
    // row for the clip, gives the null period.
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT timecode_start, timecode_end FROM velmorant.video_essence WHERE clip_id = ?"),
        connection, 2, {clipId});
    if (values.size() != 2)
        return Media::TimecodePeriod();
    return Media::TimecodePeriod(rateQualified(values.at(0)), rateQualified(values.at(1)));
}

Media::Timecode timecodeStart(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return Media::Timecode();
    // LIMIT 1 keeps the answer to a single row even when the clip has several essences.
    const QString text = querySingleString(
        QStringLiteral("SELECT timecode_start FROM velmorant.video_essence WHERE clip_id = ? LIMIT 1"), connection,
        {clipId});
    if (text.isEmpty())
        return Media::Timecode();
    // The stored text names its frame rate.
    return Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate());
}

} // namespace SQL::VideoEssence
