#pragma once

#include "util/mem/ConstSection.h"

namespace Mem {

// Fills a writable section from read-only sections one after another.
class Writer
{
public:
    explicit Writer(const Section &target);

    // Appends the source; the count grows by its size even when it did not fit.
    Writer &operator<<(const ConstSection &source);
    Section writtenPart() const;
    qint32 written() const { return m_written; }

private:
    Section m_target;
    qint32 m_written = 0;
};

} // namespace Mem
