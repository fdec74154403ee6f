#pragma once

#include "media/mainconcept/MainConceptBufStreamBase.h"

namespace Media {

class AbstractPacket;

// Receives the units the kit's demultiplexer writes for one elementary stream: each copy is one
// whole unit, and the sample information that follows it sends the unit on to the user with its
// time stamp and key-frame flag.
class MainConceptDemuxBufStream : public MainConceptBufStreamBase
{
public:
    class User
    {
    public:
        virtual ~User();
        // The receiver owns the packet; the time stamp counts 27 MHz ticks.
        virtual void bufstreamDemuxedPacket(AbstractPacket *packet, long long timeStamp, bool keyFrame) = 0;
    };

    explicit MainConceptDemuxBufStream(User *user);
    ~MainConceptDemuxBufStream() override;

    uint32_t copyBytes(uint8_t *data, uint32_t count) override;
    uint32_t chunkSize() override;
    uint32_t auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize) override;

private:
    User *m_user;
    AbstractPacket *m_pending = nullptr;
};

} // namespace Media
