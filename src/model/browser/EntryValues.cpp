/*
 * Reads one typed value at a time from an AssetEntry on behalf of the browser models. The
 * functions share one test, usable(), and hand back a fixed default when it fails, so callers can
 * pass the result of a failed row lookup straight in. Nothing is kept between calls and the entry
 * is not changed here.
 */
#include "model/browser/EntryValues.h"
#include "model/entries/AssetEntry.h"
#include "records/assets/AssetData.h"

namespace EntryValues {

namespace {

bool usable(AssetEntry *entry)
{
    // The null test has to come first, as isValid() is called through the pointer.
    return entry && entry->isValid();
}

} // namespace

QString displayName(AssetEntry *entry)
{
    return usable(entry) ? entry->getName() : QString();
}

qint64 fileSize(AssetEntry *entry)
{
    // A size of 0 therefore also stands for an unusable entry.
    return usable(entry) ? entry->fileSize() : 0;
}

QDateTime captured(AssetEntry *entry)
{
    return usable(entry) ? entry->capturedLocal() : QDateTime();
}

QDateTime modified(AssetEntry *entry)
{
    return usable(entry) ? entry->modifiedLocal() : QDateTime();
}

QString videoCodec(AssetEntry *entry)
{
    return usable(entry) ? entry->videoCodec() : QString();
}

QString mediaSpace(AssetEntry *entry)
{
    // Several names become one string: "A" and "B" give "A, B", and an empty list gives an empty
    // string.
    return usable(entry) ? entry->mediaSpaces().join(QStringLiteral(", ")) : QString();
}

QString directory(AssetEntry *entry)
{
    return usable(entry) ? entry->directories().join(QStringLiteral(", ")) : QString();
}

QString fileName(AssetEntry *entry)
{
    return usable(entry) ? entry->primaryFileLocationData().fileName() : QString();
}

int frameWidth(AssetEntry *entry)
{
    // The default is -1 here, not 0 as for the file size and the status.
    return usable(entry) ? entry->frameWidth() : -1;
}

int frameHeight(AssetEntry *entry)
{
    return usable(entry) ? entry->frameHeight() : -1;
}

Media::AspectRatio displayAspectRatio(AssetEntry *entry)
{
    return usable(entry) ? entry->displayAspectRatio() : Media::AspectRatio();
}

Media::Timecode timecodeStart(AssetEntry *entry)
{
    return usable(entry) ? entry->timecodeStart() : Media::Timecode();
}

Media::Timecode timecodeEnd(AssetEntry *entry)
{
    return usable(entry) ? entry->timecodeEnd() : Media::Timecode();
}

Media::Timecode duration(AssetEntry *entry)
{
    return usable(entry) ? entry->duration() : Media::Timecode();
}

int status(AssetEntry *entry)
{
    return usable(entry) ? entry->status() : 0;
}

QString extension(AssetEntry *entry)
{
    return usable(entry) ? entry->extension() : QString();
}

QString comments(AssetEntry *entry)
{
    if (!usable(entry))
        return {};
    // A valid entry may still have no asset, so the pointer gets its own test before its data is
    // read.
    const QExplicitlySharedDataPointer<Qorm::Asset> asset = entry->asset();
    return asset ? asset->assetData().comments() : QString();
}

QString scene(AssetEntry *entry)
{
    return usable(entry) ? entry->scene() : QString();
}

QString take(AssetEntry *entry)
{
    return usable(entry) ? entry->take() : QString();
}

QString tape(AssetEntry *entry)
{
    return usable(entry) ? entry->tape() : QString();
}

QString project(AssetEntry *entry)
{
    return usable(entry) ? entry->project() : QString();
}

QStringList backups(AssetEntry *entry)
{
    return usable(entry) ? entry->backups() : QStringList();
}

} // namespace EntryValues
