/*
 * Renders a byte array as text rows of decimal offset, hex pairs and printable characters, and
 * sends each row to the lcLibrary debug category; empty data logs nothing, not even the title.
 */
#include "util/core/Hexdump.h"
#include "LibraryLogging.h"

#include <QByteArray>
#include <QDebug>

void hexdump(const QByteArray &data, unsigned char width, const QString &title)
{
    const int rowWidth = (width != 0 && data.size() > width) ? width : 16;
    const QString indent(title.size(), QLatin1Char(' '));

    for (int offset = 0; offset < data.size(); offset += rowWidth) {
        const int count = qMin(rowWidth, data.size() - offset);
        QString line = offset == 0 ? title : indent;
        line += QString::asprintf("%02d - ", offset);
        for (int i = 0; i < count; ++i)
            line += QString::asprintf("%02x ", static_cast<unsigned char>(data.at(offset + i)));
        // Each byte missing from a short last row becomes three spaces, the room of a hex pair and
        // its blank: 20 bytes at width 8 leave 4 for the third row, so 4 gaps are filled.
        for (int i = count; i < rowWidth; ++i)
            line += QLatin1String("   ");
        line += QLatin1Char(' ');
        for (int i = 0; i < count; ++i) {
            const unsigned char c = static_cast<unsigned char>(data.at(offset + i));
            line += (c >= 32 && c <= 126) ? QLatin1Char(static_cast<char>(c)) : QLatin1Char('.');
        }
        qCDebug(lcLibrary) << line.toLocal8Bit().constData() << "\n";
    }
}
