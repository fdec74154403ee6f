#pragma once

#include <QString>

class QByteArray;

// Writes the bytes to the debug log, one line per row: offset, hex pairs and printable characters.
// A width of 0, or one not smaller than the data, gives rows of 16 bytes.
void hexdump(const QByteArray &data, unsigned char width = 0, const QString &title = QString());
