#pragma once

#include <QList>
#include <QString>

#include <functional>

// Random bytes for identifiers, taken from the kernel's generator. A source that ends
// early never leaves part of the buffer as it was: the next source fills the rest.
namespace KernelRandom {

// Reads up to size bytes into buffer; answers the count read, 0 at the end, -1 on failure.
using Reader = std::function<qint64(char *buffer, qint64 size)>;

// Calls read until the buffer is full or a read gives 0 or less; answers the bytes filled.
qint64 readFully(const Reader &read, char *buffer, qint64 size);

// getrandom(2).
qint64 readGetrandom(char *buffer, qint64 size);

// A reader over a device file such as /dev/urandom, opened for each read.
Reader deviceReader(const QString &path);

// The sources used in turn: getrandom(2), then /dev/urandom.
QList<Reader> defaultSources();

// Fills the buffer from the sources in turn; whatever they leave comes from Qt's system
// generator, so the buffer is always filled with fresh random bytes.
void fill(char *buffer, qint64 size, const QList<Reader> &sources = defaultSources());

} // namespace KernelRandom
