#pragma once

#include "media/core/TimecodePeriod.h"

#include <QList>
#include <QString>

namespace SQL {

// Questions about clips of the asset database answered by id, by static operations that run on
// the calling thread's connection and keep nothing between calls.
class Clip
{
public:
    Clip() = delete;

    // The lowest clip id among the video essence rows that use the file; -1 when none. The id is
    // not checked first: an id without rows simply finds none.
    static int clipIdForVideoEssenceFile(int fileId);
    // The clip that owns the file: the lowest clip id whose video essence uses it, else the lowest
    // whose audio essence does. Virtual subclips share their source's files and are left out, so
    // the file leads to the source clip. -1 when none.
    static int clipIdForAudioOrVideoEssenceFile(int fileId);
    // The clip of the asset; -1 when none. Several clips of one asset give the first the database
    // lists, with a warning.
    static int clipIdForAssetId(int assetId);

    // Clip links and lookups. The writers and the reads by clip id refuse ids of 0 or less with a
    // warning and without a statement; the writers also refuse ids that have no clip row.

    // Links the clip to its parent clip. True when the update ran, whether or not it changed the
    // row; false when refused or when it failed.
    static bool setParentClip(int clipId, int parentClipId);
    // Marks the clip as a virtual subclip of the other; as setParentClip.
    static bool setVirtualParentClip(int clipId, int virtualParentClipId);
    // Sets the parent link back to the column's default (none); as setParentClip.
    static bool unlinkParentClip(int clipId);
    // The parent clip id; -1 when there is none, 0 for an id of 0 or less.
    static int getParentClip(int clipId);
    static bool hasParentClip(int clipId);
    // The clips whose parent the clip is, by clip id.
    static QList<int> getChildClips(int clipId);
    static bool hasVirtualParentClip(int clipId);
    static bool isAVirtualSubClip(int clipId);
    // The virtual subclips made from the clip, by clip id.
    static QList<int> getVirtualSubClips(int clipId);

    // The lowest clip id whose audio essence uses the file, else the lowest whose data essence
    // does; virtual subclips count. -1 when none.
    static int clipIdForAudioOrDataEssenceFile(int fileId);
    // The clip that owns the file's asset, virtual subclips left out; -1 when none.
    static int clipIdForAnyEssenceFile(int fileId);
    // The assets and the clips that name the metadata row, by clip id.
    static QList<int> assetIDsForMetaData(int metaDataId);
    static QList<int> clipIDsForMetaData(int metaDataId);
    // The clips whose metadata has that clip name as the database compares it, by clip id.
    static QList<int> clipIDsWithSameClipname(const QString &clipName);
    // Always empty: clips are not looked up by file name.
    static QList<int> clipIDsWithSameFilename(const QString &fileName);
    // Every clip id by id, or with a limit above 0 the page of at most limit ids from the offset;
    // pages taken one after another neither overlap nor leave gaps.
    static QList<int> allClipIds(const int &offset, const int &limit);
    // The number of clip rows; -1 when the count fails.
    static int clipCount();
    // The start and end of the clip's video essence; null without one.
    static Media::TimecodePeriod timecodePeriod(int clipId);
    // The clip name of the clip's metadata; a null text, with a warning, when the clip has none.
    static QString getClipName(int clipId);
};

} // namespace SQL
