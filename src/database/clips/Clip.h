#pragma once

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
};

} // namespace SQL
