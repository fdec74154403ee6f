#pragma once

#include <QDir>
#include <QString>

namespace Media {

class OwnedPacket;

// A raw frame folder: frame n is the file named by n in eight decimal digits, and its whole
// content is the packet of that frame. The frames are counted once, when the object is made.
class RawDir
{
public:
    explicit RawDir(const QDir &dir);
    virtual ~RawDir();

    // The frame count, or 0 when the numbering does not start at 0 or has gaps.
    int countFiles();
    int packetCount() const { return m_count; }
    QString pathForIndex(int index) const;
    // The whole file of the frame, owned by the caller; null when it cannot be read or is empty.
    OwnedPacket *getPacket(int index);

private:
    RawDir(const RawDir &) = delete;
    RawDir &operator=(const RawDir &) = delete;

    QDir m_dir;
    int m_count = 0;
};

} // namespace Media
