#pragma once

#include "media/mxfcontainers/MxfDataStream.h"

#include <memory>

class QIODevice;

namespace Mxf {
class File;
class Index;
class IndexPacketReader;
} // namespace Mxf

namespace Media {

// The data file of an OP-Atom clip: frame-wrapped ANC elements read through the file's own
// index.
class OpAtomDataStream : public MxfDataStream
{
public:
    // Takes ownership of the open device and reads the file's index.
    explicit OpAtomDataStream(QIODevice *device);
    ~OpAtomDataStream() override;

    // False, with a warning, when the file has no usable index; the stream then has no frames.
    bool init();
    bool hasIndex() const { return m_packetReader != nullptr; }
    bool seek(int frame) override;

private:
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<Mxf::File> m_file;
    std::unique_ptr<Mxf::Index> m_index;
    std::unique_ptr<Mxf::IndexPacketReader> m_packetReader;
};

} // namespace Media
