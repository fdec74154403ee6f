/*
 * Finds where a slice starts in an index entry and rescales entries from tables that list each
 * frame twice.
 */
#include "media/mxf/IndexEntries.h"

#include "LibraryLogging.h"

namespace Mxf {

int IndexEntry::sliceOffset(int slice) const
{
    if (slice < 1 || slice > m_sliceOffsets.size())
        return 0;
    // Slice 0 is not stored, so slice 1 is element 0.
    return static_cast<int>(m_sliceOffsets.at(slice - 1));
}

void IndexEntry::adjustForDoubledEntries()
{
    // One odd offset leaves both unchanged; 4 and -2 become 2 and -1.
    if (m_temporalOffset % 2 != 0 || m_keyFrameOffset % 2 != 0) {
        qCWarning(lcLibrary) << "IndexEntry::adjustForDoubledEntries: not multiple of 2";
        return;
    }
    m_temporalOffset /= 2;
    m_keyFrameOffset /= 2;
}

} // namespace Mxf
