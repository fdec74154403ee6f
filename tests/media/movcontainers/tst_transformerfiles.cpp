// The AVC and HEVC transformers over ffmpeg's files: libavcodec decodes what they write to the
// pictures it decodes from its own bitstream filters' output (h264_mp4toannexb,
// hevc_mp4toannexb), from the first sample and, with a new decoder, from a later random access
// point.
#include "media/mov/Reader.h"
#include "media/movcontainers/MovAvcToH264ByteStream.h"
#include "media/movcontainers/MovHevcToH265ByteStream.h"

#include <QFile>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavutil/imgutils.h>
}

#include <memory>

namespace {

QString path(const QString &name)
{
    // The directory macro is a string literal that the compiler joins with "/", so names are given
    // relative to that directory.
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/") + name;
}

// The caller owns the returned packet and frees it with av_packet_free. av_new_packet also
// allocates the zeroed padding that libavcodec's parsers may read past the end, which the
// QByteArray's own buffer would not promise. Empty input skips the copy.
AVPacket *packetOf(const QByteArray &bytes)
{
    AVPacket *packet = av_packet_alloc();
    if (av_new_packet(packet, bytes.size()) == 0 && !bytes.isEmpty())
        memcpy(packet->data, bytes.constData(), size_t(bytes.size()));
    return packet;
}

// Every picture the decoder gives for the packets, as its pixel format, size and plane bytes.
QList<QByteArray> decode(AVCodecID id, const QList<QByteArray> &packets)
{
    QList<QByteArray> pictures;
    const AVCodec *codec = avcodec_find_decoder(id);
    // The context gets no extradata, so the decoder can learn the parameter sets only from the
    // packets themselves. A conversion that leaves them out therefore yields no pictures.
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return pictures;
    }
    AVFrame *frame = av_frame_alloc();
    // One packet may give no picture or several, since pictures with B frames are reordered, so
    // this reads until the decoder has nothing more to give.
    auto drain = [&]() {
        while (avcodec_receive_frame(context, frame) == 0) {
            const auto format = AVPixelFormat(frame->format);
            // Alignment 1 packs the rows without padding, so the decoder's linesize does not
            // affect the comparison. A 4x2 picture in 4:2:0 with 8 bits takes 8 + 2 + 2 = 12
            // bytes, even if its rows lie 64 bytes apart in the frame.
            const int size = av_image_get_buffer_size(format, frame->width, frame->height, 1);
            QByteArray bytes(size, Qt::Uninitialized);
            av_image_copy_to_buffer(reinterpret_cast<uint8_t *>(bytes.data()), size, frame->data, frame->linesize,
                format, frame->width, frame->height, 1);
            // The prefix keeps shapes apart: 4x2 and 2x4 pictures in 8-bit 4:2:0 both take 12
            // bytes and could otherwise compare equal.
            pictures << QByteArray::number(frame->format) + ' ' + QByteArray::number(frame->width) + 'x'
                    + QByteArray::number(frame->height) + ' ' + bytes;
            av_frame_unref(frame);
        }
    };
    for (const QByteArray &bytes : packets) {
        AVPacket *packet = packetOf(bytes);
        avcodec_send_packet(context, packet);
        av_packet_free(&packet);
        drain();
    }
    // The null packet marks the end of the stream; without it, pictures still held back for
    // reordering would be missing from the list.
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return pictures;
}

// The samples through libavcodec's filter of that name, with the record as its extradata.
QList<QByteArray> filtered(const char *name, AVCodecID id, const QByteArray &record, const QList<QByteArray> &samples)
{
    QList<QByteArray> out;
    AVBSFContext *bsf = nullptr;
    if (av_bsf_alloc(av_bsf_get_by_name(name), &bsf) < 0)
        return out;
    // The parameters must be complete before av_bsf_init, which is where the filter reads the
    // record.
    bsf->par_in->codec_id = id;
    bsf->par_in->codec_type = AVMEDIA_TYPE_VIDEO;
    // av_bsf_free releases par_in together with its extradata, so the buffer has to come from
    // libavutil's allocator and not point into the record.
    bsf->par_in->extradata = static_cast<uint8_t *>(av_mallocz(size_t(record.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    memcpy(bsf->par_in->extradata, record.constData(), size_t(record.size()));
    bsf->par_in->extradata_size = record.size();
    if (av_bsf_init(bsf) < 0) {
        av_bsf_free(&bsf);
        return out;
    }
    AVPacket *result = av_packet_alloc();
    auto drain = [&]() {
        while (av_bsf_receive_packet(bsf, result) == 0) {
            out << QByteArray(reinterpret_cast<const char *>(result->data), result->size);
            av_packet_unref(result);
        }
    };
    for (const QByteArray &sample : samples) {
        AVPacket *packet = packetOf(sample);
        // On success the filter takes over the packet's data and leaves it blank; on failure the
        // data stays in it. Freeing the packet afterwards is right in both cases.
        av_bsf_send_packet(bsf, packet);
        av_packet_free(&packet);
        drain();
    }
    av_bsf_send_packet(bsf, nullptr);
    drain();
    av_packet_free(&result);
    av_bsf_free(&bsf);
    return out;
}

// The transformer is given the sample's number in the track, not its index in the list: with first
// = 12, samples.at(0) is transformed as sample 12. Each sample yields one entry, and the packet
// that transform returns is deleted here.
QList<QByteArray> ours(Media::PacketTransformer &transformer, int first, const QList<QByteArray> &samples)
{
    QList<QByteArray> out;
    for (int i = 0; i < samples.size(); ++i) {
        auto *packet = new Media::OwnedPacket(samples.at(i).size());
        memcpy(packet->writableSection().charPtr(), samples.at(i).constData(), size_t(samples.at(i).size()));
        std::unique_ptr<Media::OwnedPacket> done(transformer.transform(first + i, packet));
        out << done->data().copyToByteArray();
    }
    return out;
}

} // namespace

class TestTransformerFiles : public QObject
{
    Q_OBJECT

private slots:
    void decodesAsLibavcodecDoes_data();
    void decodesAsLibavcodecDoes();
};

void TestTransformerFiles::decodesAsLibavcodecDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hevc");
    // Whether the file has a random access point after the first.
    QTest::addColumn<bool>("later");

    QTest::newRow("H.264 with B frames, MOV") << "mov/h264_bframes_pcm.mov" << false << true;
    QTest::newRow("H.264, MP4") << "mov/h264_aac.mp4" << false << true;
    QTest::newRow("H.264 with parameter sets in the samples") << "movcontainers/h264_inband.mov" << false << true;
    QTest::newRow("HEVC hvc1") << "mov/hevc_hvc1.mov" << true << false;
    QTest::newRow("HEVC hev1") << "mov/hevc_hev1.mov" << true << false;
    QTest::newRow("HEVC with later IDR pictures") << "movcontainers/hevc_idr.mov" << true << true;
    QTest::newRow("HEVC with open GOPs (CRA)") << "movcontainers/hevc_cra.mov" << true << true;
}

void TestTransformerFiles::decodesAsLibavcodecDoes()
{
    QFETCH(QString, file);
    QFETCH(bool, hevc);
    QFETCH(bool, later);

    QFile device(path(file));
    QVERIFY(device.open(QIODevice::ReadOnly));
    const Mov::Reader reader(&device);
    QCOMPARE(reader.videoTracks().size(), 1);
    const Mov::VideoTrack *track = reader.videoTracks().first();
    const QByteArray record = track->decoderSpecificConfig();
    QVERIFY(!record.isEmpty());
    QList<QByteArray> samples;
    QList<int> randomAccess;
    for (int i = 0; i < track->frameCount(); ++i) {
        const Binary::Section section = track->findFrame(i);
        // The reader gives each sample's position in the file, and samples need not be adjacent,
        // so every read seeks first.
        QVERIFY(device.seek(section.start()));
        samples << device.read(section.size());
        if (track->frameSyncType(i) == 2)
            randomAccess << i;
    }
    // Checks the table against the file: sync samples {0, 12} need later to be true, {0} alone
    // false. Otherwise a file without a second point would quietly skip the second pass.
    QCOMPARE(randomAccess.size() >= 2, later);

    const AVCodecID id = hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const char *filter = hevc ? "hevc_mp4toannexb" : "h264_mp4toannexb";
    QList<int> starts {0};
    if (randomAccess.size() >= 2)
        starts << randomAccess.at(1);
    for (int start : starts) {
        // Each start gets its own transformer, so nothing kept from the pass at sample 0 can help
        // the later one.
        std::unique_ptr<Media::MovAtomToByteStream> transformer;
        if (hevc)
            transformer.reset(new Media::MovHevcToH265ByteStream);
        else
            transformer.reset(new Media::MovAvcToH264ByteStream);
        QVERIFY(transformer->init(record));
        const QList<QByteArray> tail = samples.mid(start);
        const QList<QByteArray> expected = decode(id, filtered(filter, id, record, tail));
        const QList<QByteArray> got = decode(id, ours(*transformer, start, tail));
        // decode and filtered return an empty list when setup fails, and two empty lists would
        // otherwise count as a match.
        QVERIFY2(!expected.isEmpty(), qPrintable(QString("from sample %1").arg(start)));
        // The count is held against libavcodec's, not the number of samples, because after a start
        // at a CRA picture the decoder drops leading pictures that refer to earlier ones. It also
        // keeps expected.at(i) in range below.
        QVERIFY2(got.size() == expected.size(),
            qPrintable(
                QString("from sample %1: %2 pictures, %3 expected").arg(start).arg(got.size()).arg(expected.size())));
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got.at(i) == expected.at(i), qPrintable(QString("picture %1 from sample %2").arg(i).arg(start)));
    }
}

QTEST_GUILESS_MAIN(TestTransformerFiles)
#include "tst_transformerfiles.moc"
