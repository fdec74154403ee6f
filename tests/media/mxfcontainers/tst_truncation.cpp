// Files cut short, as a copy still being written or a broken transfer leaves them: each fixture
// cut at every partition pack and inside its essence (the KLV writer's walker finds both, apart
// from the parser), served from memory. A container either refuses to initialise, with a
// warning, or its streams serve what the file still holds: every packet they deliver is the
// packet the whole file delivers there, and none is cut.
#include "media/mxfcontainers/MxfContainer.h"
#include "media/mxfcontainers/MxfDataStream.h"
#include "media/mxfcontainers/OpAtomAudioStream.h"

#include "MemoryUrlOpener.h"
#include "MessageCapture.h"
#include "MxfContainerFiles.h"

#include <QJsonArray>
#include <QMap>
#include <QtTest>

#include <set>

using namespace MxfContainerFiles;

namespace {

// What one stream delivers from frame 0 on: its packets, or for a stream of clip-wrapped sound,
// which is read in blocks of any size, its bytes as one.
struct Delivery
{
    bool bytes = false;
    QList<QByteArray> packets;
};

// A stream's kind, file and place among the streams of its kind in that file: not its component,
// whose number depends on the packet reader.
QString nameOf(const char *kind, const Media::ContainerPos &pos, QMap<QString, Delivery> &streams)
{
    const QString prefix = QStringLiteral("%1 %2").arg(kind, pos.file().toString());
    int n = 0;
    while (streams.contains(QStringLiteral("%1 %2").arg(prefix).arg(n)))
        ++n;
    return QStringLiteral("%1 %2").arg(prefix).arg(n);
}

// Every stream's delivery, by the kind of stream and where it lies.
QMap<QString, Delivery> delivered(Media::MxfContainer &container)
{
    QMap<QString, Delivery> streams;
    container.seek(0);
    for (int i = 0; i < container.videoStreamCount(); ++i) {
        Media::VideoStream *stream = container.videoStream(i);
        streams.insert(nameOf("video", stream->containerPos(), streams), {false, readAll(stream)});
    }
    for (int i = 0; i < container.audioStreamCount(); ++i) {
        Media::AudioStream *stream = container.audioStream(i);
        const QList<QByteArray> packets = readAll(stream);
        const bool bytes = dynamic_cast<Media::OpAtomAudioStream *>(stream) != nullptr;
        streams.insert(nameOf("audio", stream->containerPos(), streams),
            {bytes, bytes ? QList<QByteArray> {packets.join()} : packets});
    }
    for (int i = 0; i < container.dataStreamCount(); ++i) {
        Media::DataStream *stream = container.dataStream(i);
        QList<QByteArray> frames;
        // A frame that cannot be read ends the delivery: the position stays.
        for (int before = stream->pos(); before < stream->frameCount(); before = stream->pos()) {
            QByteArray words;
            for (const Media::AncPacket &packet : stream->getData().packets())
                words += packet.dataExcludingDidSdidAndCount();
            if (stream->pos() == before)
                break;
            frames << words;
        }
        streams.insert(nameOf("data", stream->containerPos(), streams), {false, frames});
    }
    return streams;
}

// Where to cut a file: at each partition pack, and in the first and the last essence element.
QList<int> cutsOf(const QString &path)
{
    const QJsonObject walk = MxfMediaFiles::walkerWalk(path);
    std::set<int> cuts;
    QList<QJsonObject> essence;
    for (const QJsonValue value : walk.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        if (item.contains("partition"))
            cuts.insert(item.value("key_offset").toInt());
        if (item.value("key").toString().startsWith("060e2b34010201"))
            essence << item;
    }
    for (const QJsonObject &item : {essence.value(0), essence.value(essence.size() - 1)}) {
        if (!item.isEmpty())
            cuts.insert(item.value("value_offset").toInt() + item.value("value_length").toInt() / 2);
    }
    cuts.insert(walk.value("size").toInt() - 1);
    return QList<int>(cuts.begin(), cuts.end());
}

} // namespace

class TestMxfTruncation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cutFiles_data();
    void cutFiles();

private:
    Fakes::MemoryUrlOpener *m_opener = nullptr;
};

void TestMxfTruncation::initTestCase()
{
    m_opener = new Fakes::MemoryUrlOpener;
    Media::Container::setUrlOpener(m_opener);
}

void TestMxfTruncation::cleanupTestCase()
{
    Media::Container::setUrlOpener(new Media::UrlOpener);
}

void TestMxfTruncation::cutFiles_data()
{
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QStringList>("extraAudio");
    QTest::addColumn<QStringList>("extraData");
    // Which file of the clip is cut: 0 the primary, n the n-th further file.
    QTest::addColumn<int>("cutFile");

    const QStringList none;
    QTest::newRow("OP1a DNxHD, four PCM tracks") << "mxf_op1a_dnxhd_4pcm_tc.mxf" << none << none << 0;
    QTest::newRow("D-10, AES3") << "mxf_d10_aes3_tc.mxf" << none << none << 0;
    QTest::newRow("long-GOP MPEG-2 in three partitions") << "mxf_xdcam_mpeg2_422_long_gop_tc.mxf" << none << none << 0;
    QTest::newRow("OP1a without its index") << "mxf_op1a_dnxhd_4pcm_unindexed.mxf" << none << none << 0;
    QTest::newRow("OP1a with ANC data") << "mxf_klv_op1a_anc.mxf" << none << none << 0;
    QTest::newRow("Sony custom") << "mxf_klv_sony_proxy_2997.mxf" << none << none << 0;
    const QStringList sound {"mxf_opatom_pcm_tc.mxf"};
    const QStringList data {"mxf_klv_opatom_anc.mxf"};
    QTest::newRow("OP-Atom picture") << "mxf_opatom_dnxhd_tc.mxf" << sound << data << 0;
    QTest::newRow("OP-Atom sound") << "mxf_opatom_dnxhd_tc.mxf" << sound << data << 1;
    QTest::newRow("OP-Atom data") << "mxf_opatom_dnxhd_tc.mxf" << sound << data << 2;
}

void TestMxfTruncation::cutFiles()
{
    QFETCH(QString, primary);
    QFETCH(QStringList, extraAudio);
    QFETCH(QStringList, extraData);
    QFETCH(int, cutFile);

    const QStringList names = QStringList {primary} + extraAudio + extraData;
    Media::ClipFiles files;
    QList<QUrl> urls;
    for (int i = 0; i < names.size(); ++i) {
        urls << QUrl(QStringLiteral("file:///memory/%1").arg(names.at(i)));
        m_opener->serve(urls.last(), MxfMediaFiles::bytes(names.at(i)));
    }
    files.setPrimary(urls.first());
    files.setExtraAudio(urls.mid(1, extraAudio.size()));
    files.setExtraData(urls.mid(1 + extraAudio.size()));

    QMap<QString, Delivery> whole;
    {
        std::unique_ptr<Media::MxfContainer> container = make(files, true);
        QVERIFY(container && container->initialize());
        whole = delivered(*container);
    }

    const QByteArray bytes = MxfMediaFiles::bytes(names.at(cutFile));
    for (int cut : cutsOf(MxfMediaFiles::path(names.at(cutFile)))) {
        m_opener->serve(urls.at(cutFile), bytes.left(cut));
        const QByteArray at = "cut at " + QByteArray::number(cut);
        MessageCapture capture;
        std::unique_ptr<Media::MxfContainer> container = make(files, true);
        QVERIFY2(container, at);
        if (!container->initialize()) {
            QVERIFY2(!capture.warnings().isEmpty(), at);
            continue;
        }
        const QMap<QString, Delivery> got = delivered(*container);
        // Streams of what is cut away are gone (a file without its index names the components of
        // the first edit unit it holds); the others are those of the whole file.
        for (auto stream = got.begin(); stream != got.end(); ++stream) {
            QVERIFY2(whole.contains(stream.key()), at);
            const Delivery &full = whole[stream.key()];
            const QList<QByteArray> &packets = stream.value().packets;
            QVERIFY2(packets.size() <= full.packets.size(), at);
            for (int i = 0; i < packets.size(); ++i) {
                const QByteArray where = at + ", " + stream.key().toUtf8() + ", packet " + QByteArray::number(i);
                QVERIFY2(
                    full.bytes ? full.packets.at(i).startsWith(packets.at(i)) : packets.at(i) == full.packets.at(i),
                    where);
            }
        }
    }
    m_opener->serve(urls.at(cutFile), bytes);
}

QTEST_GUILESS_MAIN(TestMxfTruncation)
#include "tst_truncation.moc"
