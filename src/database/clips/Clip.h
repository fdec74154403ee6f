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
};

} // namespace SQL
