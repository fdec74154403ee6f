// Walks fuzzed bytes as IFF and RIFF files, nested containers included, and checks that every
// chunk's content lies inside the file and reads back as the file's own bytes.
#include "FuzzSupport.h"
#include "util/binary/Iff.h"
#include "util/binary/Riff.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void walk(Binary::IffContainer container, const QByteArray &file, int depth)
{
    for (Binary::IffChunk chunk = container.nextChunk(); !chunk.isNull(); chunk = container.nextChunk()) {
        check(chunk.type().size() == 4);
        Binary::Reader contents = chunk.contents();
        const Binary::Section section = contents.section();
        check(section.start() >= 0 && section.size() >= 0 && section.end() <= file.size());
        check(contents.absolutePos() == section.start());
        const QByteArray bytes = contents.readBytes(section.size());
        check(bytes == file.mid(int(section.start()), int(section.size())));
        if (depth < 4)
            walk(chunk.asContainer(depth % 2 == 0), file, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = fuzzBytes(data, size);
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    for (const bool zeroSizeExtendsToEnd : {false, true}) {
        walk(Binary::Iff(Binary::Reader::bigEndian(&buffer)).rootContainer(zeroSizeExtendsToEnd), file, 0);
        walk(Binary::Riff(Binary::Reader::littleEndian(&buffer)).rootContainer(zeroSizeExtendsToEnd), file, 0);
        // Chunks running past the end of the file are cut to it, never beyond.
        walk(Binary::Iff(Binary::Reader::bigEndian(&buffer)).rootContainer(zeroSizeExtendsToEnd, true), file, 0);
        walk(Binary::Riff(Binary::Reader::littleEndian(&buffer)).rootContainer(zeroSizeExtendsToEnd, true), file, 0);
        // The top level walked as a container of its own, whatever its type.
        walk(Binary::IffContainer(QByteArray(), Binary::Reader::bigEndian(&buffer), zeroSizeExtendsToEnd), file, 1);
    }
    return 0;
}
