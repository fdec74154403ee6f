// Feeds fuzzed bytes to the log entry's data-stream reader. An entry that was read cleanly is
// written in a form that reads back cleanly and writes the same bytes again.
//
// The stream form holds a thumbnail image early on, which mutations rarely leave readable. With
// the first byte odd, the target writes that image itself from a few bytes (none, or a small
// picture of a chosen format and colours) and the fuzzed bytes give the fields around it:
//   [choice] [image: 0 for none, else size and format] [4 colour bytes] [8 bytes of ids] [rest]
// With the first byte even, the rest is the stream as it comes.
#include "RecordFuzzing.h"
#include "records/logentries/LogEntryData.h"

#include <QDataStream>
#include <QImage>

#include <cstdint>

namespace {

const QImage::Format formats[]
    = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Grayscale8, QImage::Format_Indexed8};

QImage thumbnail(uint8_t shape, const uint8_t *colours)
{
    const int width = (shape & 7) + 1;
    const int height = ((shape >> 3) & 7) + 1;
    QImage image(width, height, formats[shape >> 6]);
    if (image.format() == QImage::Format_Indexed8) {
        image.setColorCount(2);
        image.setColor(0, qRgba(colours[0], colours[1], colours[2], colours[3]));
        image.setColor(1, qRgb(colours[3], colours[2], colours[1]));
    }
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.bytesPerLine(); ++x)
            line[x] = image.format() == QImage::Format_Indexed8 ? uchar((x + y) & 1) : colours[(x + y) % 4];
    }
    return image;
}

// The stream with the image written in place of the fuzzed one.
QByteArray builtStream(const uint8_t *data, size_t size)
{
    const size_t header = 6;
    const size_t ids = 8;
    if (size < header + ids)
        return QByteArray();
    QByteArray bytes(reinterpret_cast<const char *>(data + header), int(ids));
    {
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_5_15);
        if (data[1] == 0)
            out << qint32(0);
        else
            out << thumbnail(data[1], data + 2);
    }
    bytes.append(reinterpret_cast<const char *>(data + header + ids), int(size - header - ids));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        const QByteArray bytes = builtStream(data, size);
        if (!bytes.isEmpty())
            RecordFuzzing::streamRoundTrip<Qorm::LogEntryData>(
                reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    } else {
        RecordFuzzing::streamRoundTrip<Qorm::LogEntryData>(data + 1, size - 1);
    }
    return 0;
}
