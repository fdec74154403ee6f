#pragma once

#include "util/binary/IffBase.h"

namespace Binary {

// RIFF files (WAV): a top-level "RIFF" chunk.
class Riff : public IffBase
{
public:
    explicit Riff(const Reader &reader)
        : IffBase(reader)
    {
    }
    QByteArray expectedRootChunkType() const override { return QByteArrayLiteral("RIFF"); }
};

} // namespace Binary
