/*
 * Maps frame numbers to eight-digit file names and loads such a file whole into a packet. The
 * constructor lists the folder once and keeps the count; getPacket() goes by the file name alone
 * and does not consult that count, so the range check lies with the caller.
 */
#include "media/containers/RawDir.h"
#include "LibraryLogging.h"

#include "media/readers/Packet.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <limits>

namespace Media {

RawDir::RawDir(const QDir &dir)
    : m_dir(dir)
{
    m_count = countFiles();
}

RawDir::~RawDir() = default;

int RawDir::countFiles()
{
    // The anchors demand the whole name: "00000012" matches, "12" and "00000012.raw" do not. Eight
    // digits also always fit an int.
    static const QRegularExpression frameName(QStringLiteral("\\A[0-9]{8}\\z"));
    const QStringList names = m_dir.entryList(QDir::Files, QDir::Unsorted);
    int count = 0;
    int lowest = std::numeric_limits<int>::max();
    int highest = 0;
    for (const QString &name : names) {
        if (!frameName.match(name).hasMatch()) {
            qCWarning(lcLibrary) << "RawDir: ignoring extra file" << name;
            continue;
        }
        const int number = name.toInt();
        ++count;
        lowest = qMin(lowest, number);
        highest = qMax(highest, number);
    }
    // Fixed-width names cannot repeat a number, so the count and the two ends suffice: files 0, 1
    // and 3 give a count of 3 against 3 + 1 = 4, a gap. An empty folder leaves lowest at its start
    // value and ends in 0 too.
    if (lowest == 0 && count == highest + 1)
        return count;
    qCWarning(lcLibrary) << "RawDir: missing frames";
    return 0;
}

QString RawDir::pathForIndex(int index) const
{
    return m_dir.absoluteFilePath(QStringLiteral("%1").arg(index, 8, 10, QLatin1Char('0')));
}

OwnedPacket *RawDir::getPacket(int index)
{
    const QString path = pathForIndex(index);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "RawDir: couldn't open" << path;
        return nullptr;
    }
    // A frame file larger than a packet can hold is refused before anything is allocated.
    const qint64 size = file.size();
    if (size == 0) {
        qCWarning(lcLibrary) << "RawDir: empty frame file" << path;
        return nullptr;
    }
    // The padding is subtracted from the limit so that size plus padding still fits an int.
    if (size > std::numeric_limits<int>::max() - OwnedPacket::padding) {
        qCWarning(lcLibrary) << "RawDir: failed to read" << path;
        return nullptr;
    }
    auto *packet = new OwnedPacket(int(size));
    const Mem::Section bytes = packet->writableSection();
    // The section's size is compared first, so the read cannot run past a smaller buffer. A short
    // read counts as failure, and the packet is deleted here because the caller only owns what is
    // returned.
    if (bytes.size() != size || file.read(bytes.charPtr(), size) != size) {
        qCWarning(lcLibrary) << "RawDir: failed to read" << path;
        delete packet;
        return nullptr;
    }
    return packet;
}

} // namespace Media
