// AAC in MP4 and MOV files ffmpeg made (the media_files fixture), read through the container
// and the uncompressed audio stream with the program's decoders: the sound is what the ffmpeg
// program decodes, sample for sample from the edit's start and after seeks.
#include "media/movcontainers/MovContainer.h"
#include "media/readers/GeneralUncompressedAudioStream.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"

#include <QProcess>
#include <QtTest>

namespace {

QString path(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/movcontainers/") + name;
}

Media::ClipFiles clip(const QString &name)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path(name)));
    files.setContainerType(Util::FileType::fromPathOrContent(path(name)));
    return files;
}

// What the ffmpeg program decodes, as interleaved 16-bit little-endian samples.
QByteArray reference(const QString &name)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(ZUREDI_FFMPEG), {"-v", "error", "-i", path(name), "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    return ffmpeg.readAllStandardOutput();
}

// The next count sample sets, read in blocks as a reader reads a frame's worth at a time.
QByteArray readSets(Media::GeneralUncompressedAudioStream &audio, int count)
{
    QByteArray out;
    for (int done = 0; done < count;) {
        const int sets = qMin(1000, count - done);
        const Media::InterleavedAudio block = audio.getAudio(sets);
        if (block.sampleSetCount() != sets)
            return QByteArray();
        out += block.data().copyToByteArray();
        done += sets;
    }
    return out;
}

} // namespace

class TestCompressedSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fromTheStart_data();
    void fromTheStart();
    void afterSeeks_data();
    void afterSeeks();
};

void TestCompressedSound::initTestCase()
{
    Media::registerMediaReading();
}

void TestCompressedSound::fromTheStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sets");

    // 0.25 s at 48 kHz is 11 frames and 736 sets; the last frame holds those.
    QTest::newRow("MP4, short last frame") << "aac_short_last.mp4" << 12000;
    QTest::newRow("MOV, short last frame") << "aac_short_last.mov" << 12000;
    QTest::newRow("MP4, whole frames") << "aac_whole_frames.mp4" << 12288;
    QTest::newRow("an edit 64 sets into the first frame") << "aac_cut.mp4" << 19392;
}

void TestCompressedSound::fromTheStart()
{
    QFETCH(QString, name);
    QFETCH(int, sets);

    const QByteArray expected = reference(name);
    QVERIFY(expected.size() >= sets * 4);
    Media::MovContainer container(clip(name));
    QVERIFY(container.initialize());
    QCOMPARE(container.audioStreamCount(), 1);
    Media::GeneralUncompressedAudioStream audio(&container);
    QVERIFY(audio.initialize());
    QCOMPARE(audio.spec(), Media::AudioSpec(Media::AudioPacking::le16(), 48000, 2));
    QCOMPARE(audio.sampleSetCount(), Maybe<long long>(sets));
    const QByteArray out = readSets(audio, sets);
    QCOMPARE(out.size(), sets * 4);
    QVERIFY(out == expected.left(out.size()));
}

void TestCompressedSound::afterSeeks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<qint64>>("seeks");

    QTest::newRow("into the first frames") << "aac_long.mp4" << QList<qint64> {0, 1, 1023, 1024, 2047, 0};
    QTest::newRow("a second and more in") << "aac_long.mp4" << QList<qint64> {48000, 100001, 5000, 119000};
    QTest::newRow("an edit inside a frame") << "aac_cut.mp4" << QList<qint64> {18000, 1100, 3000};
}

// Each seek as a reader makes it: the sound moves, and what the decoders held is dropped.
void TestCompressedSound::afterSeeks()
{
    QFETCH(QString, name);
    QFETCH(QList<qint64>, seeks);

    const QByteArray expected = reference(name);
    Media::MovContainer container(clip(name));
    QVERIFY(container.initialize());
    Media::GeneralUncompressedAudioStream audio(&container);
    QVERIFY(audio.initialize());
    const qint64 total = audio.sampleSetCount().valueOr(0);
    // Some sound first, so that each seek leaves a decoder in the middle of the stream.
    QVERIFY(!readSets(audio, 1500).isEmpty());
    for (qint64 seek : seeks) {
        QVERIFY(seek < total);
        audio.seek(seek);
        audio.clear();
        const int sets = int(qMin<qint64>(3000, total - seek));
        const QByteArray out = readSets(audio, sets);
        QCOMPARE(out.size(), sets * 4);
        QVERIFY2(out == expected.mid(int(seek) * 4, out.size()), qPrintable(QString("after a seek to %1").arg(seek)));
    }
}

QTEST_GUILESS_MAIN(TestCompressedSound)
#include "tst_compressedsound.moc"
