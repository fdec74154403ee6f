#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class AssetEntry;

// The typed row values that the flat and directory models give for one entry; a null or invalid
// entry gives each value's default.
namespace EntryValues {

QString displayName(AssetEntry *entry);
qint64 fileSize(AssetEntry *entry);
QDateTime captured(AssetEntry *entry);
QDateTime modified(AssetEntry *entry);
QString videoCodec(AssetEntry *entry);
QString mediaSpace(AssetEntry *entry);
QString directory(AssetEntry *entry);
QString fileName(AssetEntry *entry);
int frameWidth(AssetEntry *entry);
int frameHeight(AssetEntry *entry);
Media::AspectRatio displayAspectRatio(AssetEntry *entry);
Media::Timecode timecodeStart(AssetEntry *entry);
Media::Timecode timecodeEnd(AssetEntry *entry);
Media::Timecode duration(AssetEntry *entry);
int status(AssetEntry *entry);
QString extension(AssetEntry *entry);
QString comments(AssetEntry *entry);
QString scene(AssetEntry *entry);
QString take(AssetEntry *entry);
QString tape(AssetEntry *entry);
QString project(AssetEntry *entry);
QStringList backups(AssetEntry *entry);

} // namespace EntryValues
