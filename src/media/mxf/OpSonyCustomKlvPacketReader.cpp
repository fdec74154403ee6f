/*
 * Works out where the essence of equally spaced groups lies from two measured groups. The
 * constructor reads the second group's items, takes each component's distance from its first range
 * as the stride, and appends the computed ranges to m_firstPackageSections. indexUpTo() later cuts
 * that flat list into one list per group in m_frames.
 */
#include "media/mxf/OpSonyCustomKlvPacketReader.h"

#include "media/mxf/File.h"

#include <QVector>

namespace Mxf {

OpSonyCustomKlvPacketReader::OpSonyCustomKlvPacketReader(QIODevice *device, int duration, int framesPerGroup)
    : DumbKlvPacketReader(device, duration)
{
    m_readFromStart = false;
    const int perGroup = framesPerGroup > 0 ? framesPerGroup : 1;
    // Rounds up so that a short last group counts: 130 frames at 50 per group give 2 + 1 = 3.
    const int groups = duration / perGroup + (duration % perGroup != 0 ? 1 : 0);
    const int components = m_componentKeys.size();

    m_file->setNextKeyStart(m_secondPackageStart);
    QList<DeviceSection> second;
    while (second.size() < components) {
        const KeyValue item = readEssenceKv();
        if (item.isNull())
            break;
        second.append(item.valueSection());
    }

    // Later groups lie a stride further each. Without a second group every stride is 0, and
    // every group would repeat the first: only groups the file holds are kept.
    QVector<long long> strides(components, 0);
    bool strided = components > 0 && second.size() == components;
    for (int i = 0; strided && i < components; ++i) {
        strides[i] = second.at(i).start() - m_firstPackageSections.at(i).start();
        strided = strides.at(i) > 0;
    }
    const long long fileSize = m_file->fileSize();
    const QList<DeviceSection> first = m_firstPackageSections;
    for (int group = 1; strided && group < groups; ++group) {
        QList<DeviceSection> sections;
        for (int i = 0; i < components; ++i) {
            // With a first start of 1000 and a stride of 5000, group 2 starts at 11000; the length
            // is taken from the first group.
            const DeviceSection section(first.at(i).start() + group * strides.at(i), first.at(i).length());
            // One range past the end drops its whole group and ends the outer loop, so no partial
            // group is appended and indexUpTo() can split by component count.
            if (section.end() > fileSize)
                strided = false;
            sections.append(section);
        }
        if (strided)
            m_firstPackageSections.append(sections);
    }
    m_readFromStart = true;
}

bool OpSonyCustomKlvPacketReader::indexUpTo(int, int group)
{
    const int components = m_componentKeys.size();
    // Filled once, on the first call: with two components, ranges 0 and 1 become group 0, ranges 2
    // and 3 group 1.
    if (m_frames.isEmpty() && !m_firstPackageSections.isEmpty()) {
        for (int i = 0; i < m_firstPackageSections.size(); ++i) {
            if (i % components == 0)
                m_frames.append(QList<DeviceSection>());
            m_frames.last().append(m_firstPackageSections.at(i));
        }
    }
    return group >= 0 && m_frames.size() > group;
}

QByteArray OpSonyCustomKlvPacketReader::getPacket(int component, int group)
{
    if (component < 0 || component >= m_componentKeys.size() || group < 0)
        return QByteArray();
    return getPacketInternal(component, group);
}

} // namespace Mxf
