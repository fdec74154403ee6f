#pragma once

#include "util/binary/Reader.h"

#include <QByteArray>

#include <memory>

namespace Mov {

// One entry of a sample-description atom ("stsd"): the sample format's four-character code and
// the format's own bytes, which the track kinds interpret.
class SampleDescriptionEntry
{
public:
    virtual ~SampleDescriptionEntry();

    // A reader over one entry from its data format on (the entry's size already read); null when
    // the code or the data reference index cannot be read.
    static std::unique_ptr<SampleDescriptionEntry> readFromStsdEntry(Binary::Reader reader);

    QByteArray fourcc() const { return m_fourcc; }
    QByteArray typeSpecificPart() const { return m_typeSpecificPart; }

private:
    QByteArray m_fourcc;
    quint16 m_dataReferenceIndex = 0;
    QByteArray m_typeSpecificPart;
};

} // namespace Mov
