#pragma once

// A stand-in for a kit audio decoder whose answers the test sets, for the failures and
// answers a real decoder never gives: the status of each request, the bytes each copy takes,
// the PCM it writes into the output space and the parse state it reports. It records what it
// was asked.

#include "media/codeckit/AudioKit.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <algorithm>
#include <cstring>

class ScriptedAudioKit
{
public:
    // The Dolby decoder's output record has a 64-bit size; the others a 32-bit one.
    explicit ScriptedAudioKit(bool dolby = false)
        : m_dolby(dolby)
    {
        record.copyBytes = copyBytesEntry;
        record.auxInfo = auxInfoEntry;
        record.done = doneEntry;
        record.free = freeEntry;
        record.privateCell = this;
        audioHeader.sampleRate = 48000;
        audioHeader.bitsPerSample = 16;
        audioHeader.channels = 2;
        ddpHeader.sampleRate = 48000;
        ddpHeader.sampleSize = 16;
        ddpHeader.channels = 2;
    }

    Media::CodecKit::bufstream record;
    // Status by request id; 0 for the others.
    QMap<uint32_t, uint32_t> statuses;
    // Bytes each copy takes: all when negative; a list is used up first, one entry per copy.
    int takes = -1;
    QList<int> takesByCopy;
    // Written into the output space (as much as fits) at every copy.
    QByteArray pcm;
    // The parse state reported after each copy.
    uint32_t state = 0;
    Media::CodecKit::AudioHeader audioHeader;
    Media::CodecKit::DdpHeader ddpHeader;
    Media::CodecKit::DdpSettings settings;

    QList<uint32_t> requests;
    // The record of each request as it came, by id.
    QMap<uint32_t, QByteArray> infos;
    int copies = 0;
    int doneAbort = -2;
    bool freed = false;
    Media::CodecKit::DdpSettings written;

    int count(uint32_t id) const { return int(std::count(requests.begin(), requests.end(), id)); }

private:
    static ScriptedAudioKit *of(Media::CodecKit::bufstream *record)
    {
        return static_cast<ScriptedAudioKit *>(record->privateCell);
    }

    static uint32_t copyBytesEntry(Media::CodecKit::bufstream *record, uint8_t *, uint32_t count)
    {
        ScriptedAudioKit *kit = of(record);
        ++kit->copies;
        size_t space = 0;
        uint8_t *bytes = nullptr;
        if (kit->m_dolby && kit->m_ddpOutput) {
            bytes = kit->m_ddpOutput->bytes;
            space = size_t(kit->m_ddpOutput->size);
        } else if (!kit->m_dolby && kit->m_output) {
            bytes = kit->m_output->bytes;
            space = kit->m_output->size;
        }
        const size_t n = std::min(space, size_t(kit->pcm.size()));
        if (bytes && n > 0)
            std::memcpy(bytes, kit->pcm.constData(), n);
        if (kit->m_dolby && kit->m_ddpOutput)
            kit->m_ddpOutput->size = n;
        else if (kit->m_output)
            kit->m_output->size = uint32_t(n);
        int take = kit->takes;
        if (!kit->takesByCopy.isEmpty())
            take = kit->takesByCopy.takeFirst();
        return take < 0 ? count : uint32_t(take);
    }

    static uint32_t auxInfoEntry(Media::CodecKit::bufstream *record, uint32_t, uint32_t id, void *info, uint32_t size)
    {
        using namespace Media::CodecKit;
        ScriptedAudioKit *kit = of(record);
        kit->requests << id;
        kit->infos.insert(id, info ? QByteArray(static_cast<const char *>(info), int(size)) : QByteArray());
        const uint32_t status = kit->statuses.value(id, 0);
        if (status != 0)
            return status;
        switch (id) {
        case AuxParseFrames:
            if (kit->m_dolby)
                kit->m_ddpOutput = static_cast<DdpOutput *>(info);
            else
                kit->m_output = static_cast<AudioOutput *>(info);
            return 0;
        case AuxParseState:
        case AuxCleanParseState:
            return kit->state;
        case AuxAudioHeader:
            if (kit->m_dolby)
                *static_cast<DdpHeader **>(info) = &kit->ddpHeader;
            else
                *static_cast<AudioHeader **>(info) = &kit->audioHeader;
            return 0;
        case AuxGetDdpSettings:
            std::memcpy(info, &kit->settings, std::min<size_t>(size, sizeof kit->settings));
            return 0;
        case AuxSetDdpSettings:
            std::memcpy(&kit->written, info, std::min<size_t>(size, sizeof kit->written));
            kit->settings = kit->written;
            return 0;
        default:
            return 0;
        }
    }

    static void doneEntry(Media::CodecKit::bufstream *record, int32_t abort) { of(record)->doneAbort = abort; }
    static void freeEntry(Media::CodecKit::bufstream *record) { of(record)->freed = true; }

    bool m_dolby;
    Media::CodecKit::AudioOutput *m_output = nullptr;
    Media::CodecKit::DdpOutput *m_ddpOutput = nullptr;
};
