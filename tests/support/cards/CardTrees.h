#pragma once

// Writes camera-card layouts into a folder for the device tests: sidecars written out by hand,
// media as empty files unless a test asks ffmpeg for real ones.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace CardTrees {

// Writes the file (and its folders) below the root; false when it cannot.
inline bool writeFile(const QString &root, const QString &relative, const QByteArray &content = QByteArray())
{
    const QString path = QDir(root).filePath(relative);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline bool writeFiles(const QString &root, const QStringList &relatives)
{
    for (const QString &relative : relatives) {
        if (!writeFile(root, relative))
            return false;
    }
    return true;
}

// A plain folder of clips as a camera without a card layout leaves it: video files at the top,
// a sub-folder with more, a still and a text file.
inline QStringList genericClipFolder(const QString &root)
{
    const QStringList files {QStringLiteral("CLIP0001.MOV"), QStringLiteral("CLIP0002.MP4"),
        QStringLiteral("MORE/CLIP0003.MXF"), QStringLiteral("MORE/DEEP/CLIP0004.MOV"), QStringLiteral("notes.txt"),
        QStringLiteral("still.jpg")};
    writeFiles(root, files);
    return files;
}

// A numbered folder of clips, for the walk and order tests.
inline QStringList numberedClips(const QString &root, int count, const QString &pattern = QStringLiteral("C%1.MOV"))
{
    QStringList files;
    for (int i = 1; i <= count; ++i)
        files << pattern.arg(i, 4, 10, QLatin1Char('0'));
    writeFiles(root, files);
    return files;
}

// A file of the size, filled with one byte: for the size limits of the readers.
inline bool writeSizedFile(const QString &path, qint64 size, char fill = ' ')
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray block(1 << 20, fill);
    qint64 left = size;
    while (left > 0) {
        const qint64 chunk = qMin<qint64>(left, block.size());
        if (file.write(block.constData(), chunk) != chunk)
            return false;
        left -= chunk;
    }
    return true;
}

// An OP-Atom MXF of DV video (PAL, 25 fps) and its PCM audio files, made by ffmpeg; false
// where ffmpeg is missing or fails.
inline bool makeOpAtomClip(const QString &videoPath, const QStringList &audioPaths, int frames = 5)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(videoPath).path());
    const QString seconds = QString::number(frames / 25.0, 'f', 2);
    QProcess video;
    video.start(ffmpeg,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t", seconds, "-c:v", "dvvideo",
            "-pix_fmt", "yuv420p", "-f", "mxf_opatom", videoPath});
    if (!video.waitForFinished(60000) || video.exitCode() != 0)
        return false;
    for (const QString &audioPath : audioPaths) {
        QDir().mkpath(QFileInfo(audioPath).path());
        QProcess audio;
        audio.start(ffmpeg,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-t", seconds, "-c:a",
                "pcm_s16le", "-ac", "1", "-f", "mxf_opatom", audioPath});
        if (!audio.waitForFinished(60000) || audio.exitCode() != 0)
            return false;
    }
    return true;
}

// One clip of a P2 card, its sidecar written from the clip XML's elements: the clip's own
// GlobalClipID first, then each relation ("Top", "Previous", "Next") as a clip name and id.
struct P2Clip
{
    QString stem;
    QString name;
    QString id;
    int audioChannels = 2;
    QList<QPair<QString, QPair<QString, QString>>> relations; // relation, (clip name, id)
    QString userClipName;
    QString model = QStringLiteral("AJ-PX270");
    bool writeXml = true;
    bool writeAudioFiles = true;
    // What the media files hold: nothing, or a stub for readers that skip empty files.
    QByteArray mediaBytes;
    // The essence as the clip XML describes it.
    QString codec = QStringLiteral("DV50_422");
    QString codecClass; // no Class attribute when empty
    QString frameRate = QStringLiteral("50i");
    QString dropFrameFlag; // no DropFrameFlag attribute when empty
    QString startTimecode = QStringLiteral("10:00:00:00");
    int duration = 25;
    QString bitsPerSample = QStringLiteral("16");
    QString thumbnailFormat = QStringLiteral("BMP");
    QString creationDate = QStringLiteral("2011-03-01T10:20:30+01:00");
};

inline P2Clip p2Clip(const QString &stem, const QString &name, const QString &id)
{
    P2Clip clip;
    clip.stem = stem;
    clip.name = name;
    clip.id = id;
    return clip;
}

inline QByteArray p2ClipXml(const P2Clip &clip)
{
    QString relations;
    for (const auto &relation : clip.relations)
        relations += QStringLiteral("<%1><ClipName>%2</ClipName><GlobalClipID>%3</GlobalClipID></%1>")
                         .arg(relation.first, relation.second.first, relation.second.second);
    QString audio;
    for (int i = 0; i < clip.audioChannels; ++i)
        audio += QStringLiteral("<Audio><AudioFormat>MXF</AudioFormat><SamplingRate>48000</SamplingRate>"
                                "<BitsPerSample>%1</BitsPerSample></Audio>")
                     .arg(clip.bitsPerSample);
    const QString codecClass
        = clip.codecClass.isEmpty() ? QString() : QStringLiteral(" Class=\"%1\"").arg(clip.codecClass);
    const QString drop
        = clip.dropFrameFlag.isEmpty() ? QString() : QStringLiteral(" DropFrameFlag=\"%1\"").arg(clip.dropFrameFlag);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<P2Main xmlns=\"urn:schemas-Professional-Plug-in:P2:ClipMetadata:v3.1\">"
                                 "<ClipContent><ClipName>%1</ClipName><GlobalClipID>%2</GlobalClipID>"
                                 "<Duration>%3</Duration><EditUnit>1/25</EditUnit><Relation><OffsetInShot>0"
                                 "</OffsetInShot><Connection>%4</Connection></Relation>")
                      .arg(clip.name, clip.id)
                      .arg(clip.duration)
                      .arg(relations);
    xml += QStringLiteral("<EssenceList><Video ValidAudioFlag=\"false\"><VideoFormat>MXF</VideoFormat>"
                          "<Codec%1>%2</Codec><FrameRate%3>%4</FrameRate><StartTimecode>%5</StartTimecode>"
                          "</Video>%6</EssenceList>")
               .arg(codecClass, clip.codec, drop, clip.frameRate, clip.startTimecode, audio);
    xml += QStringLiteral("<ClipMetadata><UserClipName>%1</UserClipName><Thumbnail><ThumbnailFormat>%2"
                          "</ThumbnailFormat></Thumbnail><Access><CreationDate>%3</CreationDate></Access>"
                          "<Device><Manufacturer>Panasonic</Manufacturer><ModelName>%4</ModelName></Device>"
                          "</ClipMetadata></ClipContent></P2Main>\n")
               .arg(clip.userClipName.isEmpty() ? clip.id : clip.userClipName, clip.thumbnailFormat, clip.creationDate,
                   clip.model);
    return xml.toUtf8();
}

// Writes the clip's video, audio and sidecar files into the card at root.
inline bool writeP2Clip(const QString &root, const P2Clip &clip)
{
    if (!writeFile(root, QStringLiteral("CONTENTS/VIDEO/%1.MXF").arg(clip.stem), clip.mediaBytes))
        return false;
    for (int i = 0; clip.writeAudioFiles && i < clip.audioChannels; ++i) {
        if (!writeFile(root, QStringLiteral("CONTENTS/AUDIO/%1%2.MXF").arg(clip.stem).arg(i, 2, 10, QLatin1Char('0')),
                clip.mediaBytes))
            return false;
    }
    return !clip.writeXml || writeFile(root, QStringLiteral("CONTENTS/CLIP/%1.XML").arg(clip.stem), p2ClipXml(clip));
}

// Three clips of one recording chained by Top, Previous and Next, each on the card given.
inline QList<QPair<QString, P2Clip>> p2Chain(const QString &first, const QString &second, const QString &third)
{
    const QPair<QString, QString> a {QStringLiteral("0001AB"), QStringLiteral("060A2B34A1")};
    const QPair<QString, QString> b {QStringLiteral("0002CD"), QStringLiteral("060A2B34B2")};
    const QPair<QString, QString> c {QStringLiteral("0003EF"), QStringLiteral("060A2B34C3")};
    P2Clip one = p2Clip(a.first, a.first, a.second);
    one.relations = {{"Top", a}, {"Next", b}};
    P2Clip two = p2Clip(b.first, b.first, b.second);
    two.relations = {{"Top", a}, {"Previous", a}, {"Next", c}};
    two.audioChannels = 4;
    P2Clip three = p2Clip(c.first, c.first, c.second);
    three.relations = {{"Top", a}, {"Previous", b}};
    return {{first, one}, {second, two}, {third, three}};
}

// The clip metadata ("NonRealTimeMeta") an XDCAM camera writes beside a clip, from the elements
// the cards carry; attributes left empty are not written.
struct XDCamClip
{
    QString formatFps = QStringLiteral("50i");
    QString videoCodec = QStringLiteral("MPEG2HD50CBR_1920_1080_422P@HL");
    QString pixel;
    QString lines;
    QString title = QStringLiteral("Interview");
    QString description;
    QString tcFps = QStringLiteral("25");
    QString halfStep = QStringLiteral("false");
    QString ltc = QStringLiteral("00000010"); // frames, seconds, minutes, hours
    int duration = 250;
    int channels = 4;
    QString audioCodec = QStringLiteral("LPCM24");
    QString creationDate = QStringLiteral("2014-06-01T12:00:00Z");
};

inline QByteArray xdcamClipXml(const XDCamClip &clip)
{
    auto attribute = [](const char *name, const QString &value) {
        return value.isEmpty() ? QString() : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value);
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NonRealTimeMeta "
                                 "xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.1.30\">");
    xml += QStringLiteral("<Duration value=\"%1\"/>").arg(clip.duration);
    xml += QStringLiteral("<LtcChangeTable%1%2><LtcChange frameCount=\"0\" value=\"%3\" status=\"increment\"/>"
                          "</LtcChangeTable>")
               .arg(attribute("tcFps", clip.tcFps), attribute("halfStep", clip.halfStep), clip.ltc);
    xml += QStringLiteral("<CreationDate%1/>").arg(attribute("value", clip.creationDate));
    xml += QStringLiteral("<VideoFormat><VideoRecPort port=\"DIRECT\"/><VideoFrame%1%2/><VideoLayout%3%4 "
                          "aspectRatio=\"16:9\"/></VideoFormat>")
               .arg(attribute("videoCodec", clip.videoCodec), attribute("formatFps", clip.formatFps),
                   attribute("pixel", clip.pixel), attribute("numOfVerticalLine", clip.lines));
    xml += QStringLiteral("<AudioFormat numOfChannel=\"%1\"><AudioRecPort port=\"DIRECT\"%2 trackDst=\"CH1\"/>"
                          "</AudioFormat>")
               .arg(clip.channels)
               .arg(attribute("audioCodec", clip.audioCodec));
    xml += QStringLiteral("<Title%1/>").arg(attribute("usAscii", clip.title));
    if (!clip.description.isEmpty())
        xml += QStringLiteral("<Description>%1</Description>").arg(clip.description);
    xml += QStringLiteral("<Device manufacturer=\"Sony\" modelName=\"PDW-700\"/></NonRealTimeMeta>\n");
    return xml.toUtf8();
}

} // namespace CardTrees
