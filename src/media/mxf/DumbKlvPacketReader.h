#pragma once

#include "media/mxf/DeviceSection.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/PacketReader.h"

#include <QList>

class QIODevice;

namespace Mxf {

class File;

// Packets from a walk over the essence KLV items in stored order, without an index: the first
// content package names the components, and frames are found as far as requests need them and
// kept. The device is not owned.
class DumbKlvPacketReader : public PacketReader
{
public:
    DumbKlvPacketReader(QIODevice *device, int duration);
    ~DumbKlvPacketReader() override;

    int componentCount() const override { return m_componentKeys.size(); }
    int frameCount() const override { return m_frameCount; }
    Maybe<int> constantPacketSize() const override { return Maybe<int>(); }
    Key getComponentKey(int component) override;
    QByteArray getPacket(int component, int frame) override;
    // Finds frames until the component of the frame is known.
    virtual bool indexUpTo(int component, int frame);

protected:
    KeyValue readEssenceKv();
    bool readOnePacket();
    QByteArray getPacketInternal(int component, int frame);

    int m_frameCount;
    bool m_readFromStart = true;
    QList<QList<DeviceSection>> m_frames;
    QList<DeviceSection> m_firstPackageSections;
    long long m_secondPackageStart = 0;
    File *m_file;
    QIODevice *m_device;
    QList<Key> m_componentKeys;

private:
    DumbKlvPacketReader(const DumbKlvPacketReader &) = delete;
    DumbKlvPacketReader &operator=(const DumbKlvPacketReader &) = delete;
};

} // namespace Mxf
