#pragma once

namespace SQL {

// Questions about clips of the asset database answered by id, by static operations that run on
// the calling thread's connection and keep nothing between calls.
class Clip
{
public:
    Clip() = delete;

    // The clip of the first video essence row that uses the file; -1 when none. The id is not
    // checked first: an id without rows simply finds none.
    static int clipIdForVideoEssenceFile(int fileId);
    // The clip that owns the file: one whose video essence uses it, else one whose audio essence
    // does. Virtual subclips share their source's files and are left out, so the file leads to
    // the source clip. -1 when none.
    static int clipIdForAudioOrVideoEssenceFile(int fileId);
};

} // namespace SQL
