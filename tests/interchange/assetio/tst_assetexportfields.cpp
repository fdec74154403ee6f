// The asset exports say of a clip what ffprobe says of its file. Each case makes a MOV file with
// ffmpeg, describes it as the metadata service's record does (the codec's stored name, the frame
// size, rate and timecodes, the sound's depth and rate, a display aspect ratio only where the
// row stores one), writes the own XML and the CSV of it, and reads both back with Python's
// ElementTree and csv modules; every field is compared with ffprobe's reading of the file.
#include "interchange/assetio/AssetCSV.h"
#include "interchange/assetio/QormXMLAssets.h"

#include "PeerTools.h"

#include "media/audio/AudioEncoding.h"
#include "media/core/AspectRatio.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace AssetIO;

namespace {

const char readBack[] = R"(
import csv, io, json, sys
import xml.etree.ElementTree as ET
xml_path, csv_path = sys.argv[1], sys.argv[2]
clip = ET.parse(xml_path).getroot().find('clip')
def text(path):
    element = clip.find(path)
    return element.text if element is not None and element.text is not None else ''
xml = {'duration': text('duration'), 'width': text('video/width'), 'height': text('video/height'),
       'rate': text('video/framerate'), 'aspect': text('video/display_aspect_ratio'),
       'codec': text('video/codec'), 'bits': text('audio/bits'), 'samplerate': text('audio/samplerate')}
with open(csv_path, encoding='utf-8-sig', newline='') as f:
    row = list(csv.DictReader(f))[0]
table = {'duration': row['Duration'], 'width': row['Width'], 'height': row['Height'], 'rate': row['Frame Rate'],
         'aspect': row['Aspect Ratio'], 'codec': row['Video Codec'], 'bits': row['Audio Bit Depth'],
         'samplerate': row['Audio Sample Rate']}
sys.stdout.write(json.dumps({'xml': xml, 'csv': table}))
)";

// "hh:mm:ss:ff:num/den" as a frame count at that whole rate; -1 when it does not read so.
int framesOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 5)
        return -1;
    const int rate = parts.at(4).section(QLatin1Char('/'), 0, 0).toInt()
        / qMax(1, parts.at(4).section(QLatin1Char('/'), 1, 1).toInt());
    return ((parts.at(0).toInt() * 60 + parts.at(1).toInt()) * 60 + parts.at(2).toInt()) * rate + parts.at(3).toInt();
}

QVariantMap probe(const QString &path, QString *failure)
{
    const QByteArray answer = PeerTools::run(QStringLiteral(ZUREDI_FFPROBE),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-of"),
            QStringLiteral("json"), path},
        QByteArray(), failure);
    QVariantMap streams;
    for (const QVariant &stream : QJsonDocument::fromJson(answer).toVariant().toMap().value("streams").toList())
        streams.insert(stream.toMap().value("codec_type").toString(), stream);
    return streams;
}

} // namespace

class TestAssetExportFields : public QObject
{
    Q_OBJECT

private slots:
    void fieldsMatchTheFile_data();
    void fieldsMatchTheFile();
};

void TestAssetExportFields::fieldsMatchTheFile_data()
{
    QTest::addColumn<QString>("picture"); // ffmpeg's size
    QTest::addColumn<QString>("aspect"); // ffmpeg's display aspect ratio, empty for square pixels
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("sound"); // ffmpeg's PCM codec
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<bool>("ratioStored");
    // The stand-in's sample clips: square pixels, and no ratio in the record.
    QTest::newRow("square 16:9, 16-bit 48 kHz, no ratio stored")
        << "640x360" << QString() << 100 << "pcm_s16le" << 48000 << false;
    QTest::newRow("square 4:3, 16-bit 44.1 kHz, no ratio stored")
        << "640x480" << QString() << 75 << "pcm_s16le" << 44100 << false;
    // Wide pixels: the stored ratio, not the frame's shape (5:4).
    QTest::newRow("anamorphic 16:9, 24-bit 48 kHz, ratio stored") << "720x576"
                                                                  << "16:9" << 50 << "pcm_s24le" << 48000 << true;
    QTest::newRow("square 16:9, ratio stored") << "1280x720" << QString() << 30 << "pcm_s16le" << 48000 << true;
}

void TestAssetExportFields::fieldsMatchTheFile()
{
    QFETCH(QString, picture);
    QFETCH(QString, aspect);
    QFETCH(int, frames);
    QFETCH(QString, sound);
    QFETCH(int, sampleRate);
    QFETCH(bool, ratioStored);
    if (!PeerTools::haveTool(QStringLiteral("python3")))
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString media = dir.filePath(QStringLiteral("clip.mov"));
    QStringList arguments {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=%1:rate=25").arg(picture), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=%1").arg(sampleRate),
        QStringLiteral("-frames:v"), QString::number(frames), QStringLiteral("-t"),
        QString::number(frames / 25.0, 'f', 2), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
        sound};
    if (!aspect.isEmpty())
        arguments << QStringLiteral("-aspect") << aspect;
    arguments << media;
    QString failure;
    PeerTools::run(QStringLiteral(ZUREDI_FFMPEG), arguments, QByteArray(), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QVariantMap streams = probe(media, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QVariantMap video = streams.value(QStringLiteral("video")).toMap();
    const QVariantMap audio = streams.value(QStringLiteral("audio")).toMap();
    QVERIFY(!video.isEmpty() && !audio.isEmpty());

    // The record, as the metadata service keeps it: the file's parameters as it was made.
    const Media::FrameRate rate(25, 1, false);
    Qorm::FileData file;
    file.setFileID(1);
    file.setType(Util::FileType::fromSuffix(QStringLiteral("mov")));
    Qorm::FileLocationData location(file);
    location.addMediaSpaceLocation(Qorm::LocationData(
        1, 1, QStringLiteral("Demo Media"), QUuid(), QString(), media, false, QDateTime(), QVariant()));
    Qorm::VideoEssenceData picturePart;
    picturePart.setFileLocationData(location);
    picturePart.setVideoCodec(QStringLiteral("mpeg4"));
    picturePart.setFrameSize(Media::FrameSize(
        picture.section(QLatin1Char('x'), 0, 0).toInt(), picture.section(QLatin1Char('x'), 1).toInt()));
    picturePart.setFrameRate(rate);
    if (ratioStored) {
        const QString stored = aspect.isEmpty() ? QStringLiteral("16:9") : aspect;
        picturePart.setDisplayAspectRatio(Media::AspectRatio::fromString(stored, Media::AspectRatio::Display));
    }
    picturePart.setTimecodeStart(Media::Timecode::fromFrameCount(0, rate));
    picturePart.setTimecodeEndFromFrameCount(frames);
    const Media::AudioEncoding encoding = sound == QLatin1String("pcm_s24le")
        ? Media::AudioEncoding::pcm24LittleEndian()
        : Media::AudioEncoding::pcm16LittleEndian();
    Qorm::AudioEssenceData soundPart(1, 1, encoding.bitsPerSample(), sampleRate, encoding.internalName());
    soundPart.setFileLocationData(location);
    Qorm::ClipData clip;
    clip.setClipID(1);
    clip.metaData().setClipName(QStringLiteral("Probe"));
    clip.setVideoEssence({picturePart});
    clip.setAudioEssence({soundPart});

    ExportOptions options;
    options.exportCsvComments = false;
    const QList<ClipExport> clips {ClipExport {clip, {}, {}}};
    const QString xmlPath = dir.filePath(QStringLiteral("clip.xml"));
    const QString csvPath = dir.filePath(QStringLiteral("clip.csv"));
    for (const auto &[path, bytes] : {std::pair<QString, QByteArray>(xmlPath, assetsToXML(clips, {}, {}, {}, options)),
             std::pair<QString, QByteArray>(csvPath, assetsToCSV(clips, {}, {}, options))}) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    const QByteArray answer = PeerTools::run(QStringLiteral("python3"),
        {QStringLiteral("-c"), QString::fromUtf8(readBack), xmlPath, csvPath}, QByteArray(), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QVariantMap read = QJsonDocument::fromJson(answer).toVariant().toMap();

    for (const QString &format : {QStringLiteral("xml"), QStringLiteral("csv")}) {
        const QVariantMap fields = read.value(format).toMap();
        const QByteArray where = format.toLatin1() + ": " + answer;
        QVERIFY2(framesOf(fields.value("duration").toString()) == video.value("nb_frames").toInt(), where);
        QVERIFY2(fields.value("width").toInt() == video.value("width").toInt(), where);
        QVERIFY2(fields.value("height").toInt() == video.value("height").toInt(), where);
        QVERIFY2(fields.value("rate").toString() == video.value("r_frame_rate").toString(), where);
        QVERIFY2(fields.value("aspect").toString() == video.value("display_aspect_ratio").toString(), where);
        QVERIFY2(fields.value("codec").toString() == video.value("codec_name").toString(), where);
        QVERIFY2(fields.value("bits").toInt() == audio.value("bits_per_sample").toInt(), where);
        QVERIFY2(fields.value("samplerate").toInt() == audio.value("sample_rate").toInt(), where);
    }
}

QTEST_GUILESS_MAIN(TestAssetExportFields)
#include "tst_assetexportfields.moc"
