#include "media/mov/SampleDescriptionEntry.h"

namespace Mov {

namespace {

// The code, six reserved bytes and the data reference index come before the format's own part.
const qint64 FixedPart = 12;

} // namespace

SampleDescriptionEntry::~SampleDescriptionEntry() = default;

std::unique_ptr<SampleDescriptionEntry> SampleDescriptionEntry::readFromStsdEntry(Binary::Reader reader)
{
    std::unique_ptr<SampleDescriptionEntry> entry(new SampleDescriptionEntry);
    entry->m_fourcc = reader.readBytes(4);
    if (entry->m_fourcc.size() != 4)
        return nullptr;
    reader.skipBytes(6);
    const Maybe<quint16> dataReferenceIndex = reader.readUint16();
    if (!dataReferenceIndex)
        return nullptr;
    entry->m_dataReferenceIndex = dataReferenceIndex.value();
    const qint64 rest = reader.size() - FixedPart;
    if (rest <= 0)
        return entry;
    // Bounded by the entry's reader, which is cut to its atom.
    entry->m_typeSpecificPart = reader.readBytes(rest);
    if (entry->m_typeSpecificPart.isEmpty())
        return nullptr;
    return entry;
}

} // namespace Mov
