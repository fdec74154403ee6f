#pragma once

#include <QPair>
#include <QString>
#include <QtGlobal>

// Byte counts as short texts with a unit ("1.50 KB") and back.
class FileSize
{
public:
    // Base1024 steps by 1024 with the names B, KB, MB ...; Base1000 steps by 1000 with the
    // names B, KiB, MiB ... (the bit-rate texts rely on that pairing).
    enum Prefix : int { Base1024 = 0, Base1000 = 1 };

    static QString toString(quint64 bytes, Prefix prefix, unsigned int precision);
    static quint64 fromString(const QString &text);
    // Value and multiplier (a power of 1024) whose product is the byte count.
    static QPair<quint64, quint64> decompose(quint64 bytes);
};
