// Feeds fuzzed JSON text to the asset, file, location, essence, capture, clip metadata, clip,
// collection, event and shared-resource records' readers, as a service reply would reach them. The first byte picks the
// record. Whatever a record read, it writes JSON that reads back to a record writing the same JSON again; backup paths
// never gain a NUL.
#include "RecordFuzzing.h"
#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/AudioEssenceData.h"
#include "records/assets/BackupLocationData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/DataEssenceData.h"
#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/assets/SharedResourceData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/assets/VideoEssenceData.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

using RecordFuzzing::check;

template<typename Record>
void fuzzRecord(const QVariant &value)
{
    RecordFuzzing::jsonRoundTrip<Record>(value, {1, 2, 4, 8, 0x10, 0x100, 0x10B});
}

void fuzzLocationPaths(const QVariant &value)
{
    Qorm::LocationData location;
    location.fromJSON(value);
    const QString other = location.userFullPath(QStringLiteral("someone else"));
    if (location.userName().contains(QLatin1String("..")) || location.userName().contains(QLatin1Char('/')))
        check(other == location.userFullPath());
    location.userDirPath(QStringLiteral("someone else"));
    location.completeBaseName();
}

// The chunk group tracks nothing and takes no flags.
void fuzzChunkGroup(const QVariant &value)
{
    Qorm::ChunkGroupData chunkGroup;
    chunkGroup.fromJSON(value);
    const QByteArray written = JSON::VariantToJSON(chunkGroup.toJSON());
    Qorm::ChunkGroupData again;
    again.fromJSON(JSON::JSONToVariant(written));
    check(JSON::VariantToJSON(again.toJSON()) == written);
}

// Events keep no marks; their JSON reads back to the same JSON.
void fuzzEvent(const QVariant &value)
{
    Qorm::AssetEventData event;
    event.fromJSON(value);
    const QByteArray written = JSON::VariantToJSON(event.toJSON(0));
    Qorm::AssetEventData again;
    again.fromJSON(JSON::JSONToVariant(written));
    check(JSON::VariantToJSON(again.toJSON(0)) == written);
}

// A clip's form reaches a fixed point after a reading of its own output: an essence's file that
// has neither a database row nor a valid hash is not written, so what its locations said of the
// status goes with the first writing. The status texts never come out empty.
void fuzzClip(const QVariant &value)
{
    Qorm::ClipData clip;
    clip.fromJSON(value);
    for (int flags : {1, 2, 4, 8, 0x10B})
        JSON::VariantToJSON(clip.toJSON(flags));
    QByteArray written = JSON::VariantToJSON(clip.toJSON(0));
    for (int reading = 0; reading < 2; ++reading) {
        Qorm::ClipData again;
        again.fromJSON(JSON::JSONToVariant(written));
        written = JSON::VariantToJSON(again.toJSON(0));
    }
    Qorm::ClipData last;
    last.fromJSON(JSON::JSONToVariant(written));
    check(JSON::VariantToJSON(last.toJSON(0)) == written);

    check(!Qorm::ClipData::statusToStringList(clip.status()).isEmpty());
    clip.clipSize();
    clip.clipNameWithExtension();
    clip.audioOnlyFileInfos();
    clip.allFilesBackupLocations();
    Qorm::ClipData copy = clip;
    copy.clearDirty();
    check(!copy.isDirty() && !copy.assetData().isDirty() && !copy.metaData().isDirty());
    copy.detachFromDatabase();
    check(!copy.isValid());
}

void fuzzEscapes(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QString fixed = Qorm::fixupForEscapedUnicode(text);
    check(fixed.count(QChar(0)) <= text.count(QChar(0)));
    check(fixed.size() <= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 1);
    const QVariant value = JSON::JSONToVariant(text);
    switch (data[0] % 19) {
    case 0:
        fuzzRecord<Qorm::AssetData>(value);
        break;
    case 1:
        fuzzRecord<Qorm::FileData>(value);
        break;
    case 2:
        fuzzRecord<Qorm::BackupLocationData>(value);
        break;
    case 3:
        fuzzRecord<Qorm::LocationData>(value);
        fuzzLocationPaths(value);
        break;
    case 4:
        fuzzRecord<Qorm::FileLocationData>(value);
        break;
    case 5:
        fuzzRecord<Qorm::VideoEssenceData>(value);
        break;
    case 6:
        fuzzRecord<Qorm::TimelineThumbnailData>(value);
        break;
    case 7:
        fuzzRecord<Qorm::TrackEssenceData>(value);
        break;
    case 8:
        fuzzRecord<Qorm::AudioEssenceData>(value);
        break;
    case 9:
        fuzzRecord<Qorm::DataEssenceData>(value);
        break;
    case 10:
        fuzzRecord<Qorm::ImageEssenceData>(value);
        break;
    case 11:
        fuzzRecord<Qorm::CaptureData>(value);
        break;
    case 12:
        fuzzRecord<Qorm::ClipMetaData>(value);
        break;
    case 13:
        fuzzChunkGroup(value);
        break;
    case 14:
        fuzzClip(value);
        break;
    case 15:
        fuzzRecord<Qorm::AssetCollectionData>(value);
        break;
    case 16:
        fuzzEvent(value);
        break;
    case 17:
        fuzzRecord<Qorm::SharedResourceData>(value);
        break;
    default:
        fuzzEscapes(text);
        break;
    }
    return 0;
}
