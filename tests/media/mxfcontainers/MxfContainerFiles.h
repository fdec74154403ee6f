#pragma once

// Opening the files of the media_files fixture as the program opens MXF clips (the MXF row of the
// container factory), and reading their streams the way the decoders do.

#include "media/mxfcontainers/MxfContainer.h"
#include "media/pictures/OwnedPicture.h"
#include "media/readers/Container.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/Stream.h"
#include "util/filetypes/FileType.h"

#include "FakeDecoders.h"
#include "MxfMediaFiles.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace MxfContainerFiles {

inline QUrl url(const QString &name)
{
    return QUrl::fromLocalFile(MxfMediaFiles::path(name));
}

// A clip of fixture files, typed as the program types a local file (by its content).
inline Media::ClipFiles clip(
    const QString &primary, const QStringList &extraAudio = QStringList(), const QStringList &extraData = QStringList())
{
    Media::ClipFiles files;
    files.setPrimary(url(primary));
    files.setContainerType(Util::FileType::fromPathOrContent(MxfMediaFiles::path(primary)));
    QList<QUrl> audio;
    for (const QString &name : extraAudio)
        audio << url(name);
    files.setExtraAudio(audio);
    QList<QUrl> data;
    for (const QString &name : extraData)
        data << url(name);
    files.setExtraData(data);
    return files;
}

// The container the factory's MXF row makes, with the reader's option set; not initialised.
inline std::unique_ptr<Media::MxfContainer> make(const Media::ClipFiles &files, bool allowUnindexed = false)
{
    std::unique_ptr<Media::MxfContainer> container(
        dynamic_cast<Media::MxfContainer *>(Media::MxfContainer::create(files)));
    if (container)
        container->setAllowUnindexed(allowUnindexed);
    return container;
}

inline QByteArray bytesOf(const Mem::ConstSection &section)
{
    return section.size() > 0 ? QByteArray(section.constCharPtr(), section.size()) : QByteArray();
}

// The first byte of a packet; -1 for none. The KLV writer fills its elements with one byte.
inline int firstByte(const Mem::ConstSection &section)
{
    return section.size() > 0 ? int(section.constUcharPtr()[0]) : -1;
}

// Everything a stream delivers from where it stands, packet by packet, as decoders take it; at
// most limit packets.
inline QList<QByteArray> readAll(Media::Stream *stream, int limit = 100000)
{
    QList<QByteArray> packets;
    for (Mem::ConstSection data = stream->getData(); data.size() > 0 && packets.size() < limit;
         data = stream->getData()) {
        packets << bytesOf(data);
        stream->consumeData(data.size());
    }
    return packets;
}

// ffprobe's streams of a kind ("video", "audio"), in its order.
inline QList<QJsonObject> probedStreams(const QJsonObject &probe, const QString &kind)
{
    QList<QJsonObject> streams;
    for (const QJsonValue stream : probe.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == kind)
            streams << stream.toObject();
    }
    return streams;
}

struct ProbedPacket
{
    long long pos = 0;
    int size = 0;
    bool key = false;
};

// ffprobe's packets of one stream, in stored order.
inline QList<ProbedPacket> probedPackets(const QJsonObject &probe, int streamIndex)
{
    QList<ProbedPacket> packets;
    for (const QJsonValue value : probe.value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        if (packet.value("stream_index").toInt() == streamIndex)
            packets << ProbedPacket {packet.value("pos").toString().toLongLong(),
                packet.value("size").toString().toInt(), packet.value("flags").toString().startsWith('K')};
    }
    return packets;
}

// The bytes of a packet ffprobe lists: a frame-wrapped element's value behind the key at pos,
// or, clip-wrapped, the bytes at pos themselves.
inline QByteArray probedBytes(const QByteArray &file, const ProbedPacket &packet)
{
    long long at = packet.pos;
    if (file.mid(int(at), 4) == QByteArray::fromHex("060e2b34")) {
        const int first = quint8(file.at(int(at + 16)));
        at += 16 + 1 + (first & 0x80 ? first & 0x7f : 0);
    }
    return file.mid(int(at), packet.size);
}

using Fakes::installPictureDecoders;

} // namespace MxfContainerFiles
