#pragma once

// Ingest records with their stream forms written out by hand from the records' layouts, for the
// tests of the records and of the ingest stubs that carry them.

#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"

#include <QBitArray>
#include <QByteArray>

namespace IngestGolden {

inline const QUuid serverId {QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f10}")};
inline const QUuid moduleId {QStringLiteral("{a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf}")};
inline const QUuid jobId {QStringLiteral("{10111213-1415-1617-1819-1a1b1c1d1e1f}")};
inline const QUuid sourceA {QStringLiteral("{20212223-2425-2627-2829-2a2b2c2d2e2f}")};
inline const QUuid sourceB {QStringLiteral("{30313233-3435-3637-3839-3a3b3c3d3e3f}")};
inline const Media::FrameRate rate25 {25, 1, false};

// 1080 lines at 25 frames, top field first, packing 5.
inline Media::FrameFormat hd1080i25()
{
    Media::FrameFormat format;
    format.setSize(Media::FrameSize(1920, 1080));
    format.setFrameRate(rate25);
    format.setDominance(Media::FrameFormat::DominanceTopFieldFirst);
    format.setPixelPacking(Media::FrameFormat::PackingYUV422);
    return format;
}

// 1, 1920, 1080, the shown rectangle (0, 0, 1919, 1079), 25/1 without drop frame, top field
// first, packing 5.
inline QByteArray hd1080i25Bytes()
{
    return QByteArray::fromHex("00000001"
                               "00000780"
                               "00000438"
                               "00000000000000000000077f00000437"
                               "000000190000000100"
                               "03"
                               "05");
}

// 10:00:00:00 at 25/1.
inline QByteArray tenOClockBytes()
{
    return QByteArray::fromHex("0000000a000000000000000000000000"
                               "000000190000000100");
}

// A source with every streamed member away from its default.
inline Ingest::Source fullSource()
{
    Ingest::Source source(moduleId, QStringLiteral("p"), QStringLiteral("in"), 3);
    source.setServerID(serverId);
    source.setFrameFormat(hd1080i25());
    QBitArray channels(32);
    channels.setBit(0);
    channels.setBit(1);
    source.setAudioInfo(Media::AudioInfo(channels, 0, 48000, 24));
    source.setAudioSource(Ingest::AudioSourceAESEBU);
    source.setTimecodeSource(Ingest::TimecodeSourceRS422);
    source.setHasAncData(true);
    source.setHasDeviceControl(Ingest::DeviceTypeVTR, true);
    source.setFrameSyncMode(Ingest::FrameSyncRepeat);
    source.setRs422Port(Ingest::Rs422Port4);
    source.setRouterOutput(-3);
    return source;
}

// fullSource() in the order of the sixteen values of the source's stream form.
inline QByteArray fullSourceBytes()
{
    return QByteArray::fromHex(
               // server id, plug-in "p", module id, internal name "in", channel 3, null user name
               "0102030405060708090a0b0c0d0e0f10"
               "00000002"
               "0070"
               "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"
               "00000004"
               "0069006e"
               "00000003"
               "ffffffff")
        + hd1080i25Bytes()
        + QByteArray::fromHex(
            // audio: 32 channel bits (0 and 1), no samples, 48000 Hz, 24 bits
            "00000020"
            "03000000"
            "00000000"
            "0000bb80"
            "00000018"
            // AES/EBU, RS-422 timecode, anc data, VTR, repeat, port 4, no router, output -3
            "00000002"
            "00000004"
            "01"
            "01"
            "00000002"
            "00000008"
            "00"
            "fffffffd");
}

// The shortest form a source can take: null texts, the unversioned frame format (height 0,
// 25/1), no channels; module id moduleId, channel 7.
inline QByteArray shortestSourceBytes()
{
    return QByteArray::fromHex("00000000000000000000000000000000"
                               "ffffffff"
                               "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"
                               "ffffffff"
                               "00000007"
                               "ffffffff"
                               "00000000"
                               "00000000"
                               "000000190000000100"
                               "00"
                               "00"
                               "00000000"
                               "000000000000000000000000"
                               "00000001"
                               "00000001"
                               "00"
                               "00"
                               "00000000"
                               "00000000"
                               "00"
                               "ffffffff");
}

inline Ingest::JobDescription sampleJob()
{
    Ingest::JobDescription job;
    job.jobID = jobId;
    job.sourceIDs = {sourceA, sourceB};
    job.channel = 5;
    job.user = QStringLiteral("ann");
    job.jobType = Ingest::JobTypeScheduled;
    job.state = JobStateInProgress;
    job.lastValue = 9;
    return job;
}

// The id, a count of 2 and the two ids, channel 5, "ann", scheduled, in progress, 9.
inline QByteArray sampleJobBytes()
{
    return QByteArray::fromHex("101112131415161718191a1b1c1d1e1f"
                               "00000002"
                               "202122232425262728292a2b2c2d2e2f"
                               "303132333435363738393a3b3c3d3e3f"
                               "00000005"
                               "00000006"
                               "0061006e006e"
                               "00000004"
                               "00000008"
                               "00000009");
}

inline Ingest::AcquiredSource sampleAcquired()
{
    return Ingest::AcquiredSource(QStringLiteral("bo"), 3, sourceA, Ingest::SourceUseServer);
}

// "bo", channel 3, sourceA, server use.
inline QByteArray acquiredBytes()
{
    return QByteArray::fromHex("00000004"
                               "0062006f"
                               "00000003"
                               "202122232425262728292a2b2c2d2e2f"
                               "00000002");
}

// A visible WAV format of 24-bit PCM that can be rewrapped to.
inline Ingest::OutputFormat wavFormat()
{
    return Ingest::OutputFormat(QStringLiteral("wav"), QStringLiteral("pcm24"), QStringLiteral("WAV 24"),
        Media::AudioEncoding::pcm24LittleEndian(), false, true, false, false, true, Qorm::WAV);
}

inline QByteArray wavFormatBytes()
{
    return QByteArray::fromHex(
        // "wav", "pcm24", "WAV 24"
        "00000006"
        "007700610076"
        "0000000a"
        "00700063006d00320034"
        "0000000c"
        "005700410056002000320034"
        // the null video encoding: id 0, a null geometry
        "00000000"
        "ffffffffffffffff"
        "ffffffffffffffffffffffffffffffff"
        // "pcm24le", then the null rate
        "0000000e"
        "00700063006d00320034006c0065"
        "ffffffffffffffff00"
        // proxy, visible, ZDW, rewrap, can rewrap to, wrapper 10
        "0001000001"
        "0000000a");
}

} // namespace IngestGolden
