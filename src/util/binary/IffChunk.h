#pragma once

#include "util/binary/Reader.h"

#include <QByteArray>

namespace Binary {

class IffContainer;

// One chunk: its four-character type and a reader over its content.
class IffChunk
{
public:
    // The null chunk: the end of a walk.
    IffChunk() = default;
    IffChunk(const QByteArray &type, const Reader &contents);

    bool isNull() const { return m_type.isEmpty(); }
    QByteArray type() const { return m_type; }
    // A copy, positioned at the content's start; reading it never moves the container.
    Reader contents() const { return m_contents; }
    // The content read as a form type followed by chunks.
    IffContainer asContainer(bool zeroSizeExtendsToEnd) const;

private:
    QByteArray m_type;
    Reader m_contents;
};

} // namespace Binary
