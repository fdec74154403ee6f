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

// An OP1a MXF of DV video (PAL, 25 fps), made by ffmpeg, as Canon XF cards hold their parts;
// false where ffmpeg is missing or fails.
inline bool makeOp1aClip(const QString &path, int frames = 5)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    QProcess video;
    video.start(ffmpeg,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t",
            QString::number(frames / 25.0, 'f', 2), "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-f", "mxf", path});
    return video.waitForFinished(60000) && video.exitStatus() == QProcess::NormalExit && video.exitCode() == 0;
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

// A DCF card: the DCIM sub-folders named, each holding the files given for it (a folder with
// no files is made empty).
inline bool dcfCard(const QString &root, const QList<QPair<QString, QStringList>> &folders)
{
    for (const auto &folder : folders) {
        const QString dcim = QStringLiteral("DCIM/") + folder.first;
        if (!QDir(root).mkpath(dcim))
            return false;
        for (const QString &file : folder.second) {
            if (!writeFile(root, dcim + QLatin1Char('/') + file))
                return false;
        }
    }
    return true;
}

// The camera's own description of a GoPro card, as MISC/version.txt holds it.
inline QByteArray goProVersion(const QString &cameraType)
{
    return QStringLiteral("{\"info version\":\"1.0\",\"firmware version\":\"HD2.08.12.198\","
                          "\"camera type\":\"%1\",\"camera serial number\":\"C3131123456789\"}")
        .arg(cameraType)
        .toUtf8();
}

// A JVC card with the clips in private/JVC/CQAV/CLIP and, unless left out, their XML in INFO.
inline bool jvcCard(const QString &root, const QStringList &clips, bool withInfo = true)
{
    const QString base = QStringLiteral("private/JVC/CQAV/");
    if (!QDir(root).mkpath(base + QStringLiteral("CLIP")))
        return false;
    for (const QString &clip : clips) {
        if (!writeFile(root, base + QStringLiteral("CLIP/") + clip))
            return false;
        if (withInfo
            && !writeFile(root,
                base + QStringLiteral("INFO/") + QFileInfo(clip).completeBaseName() + QStringLiteral(".XML"),
                "<?xml version=\"1.0\"?><Clip/>\n"))
            return false;
    }
    return true;
}

// What CLIPINF says of one GFCAM clip; empty texts leave their element out.
struct GFCAMClip
{
    QString frameRate = QStringLiteral("29.97p");
    QString dropFrame = QStringLiteral("FALSE");
    QString codec = QStringLiteral("MPEG-2");
    QString bitrate = QStringLiteral("50");
    QString displaySize = QStringLiteral("1920x1080");
    QString gop = QStringLiteral("LONG-GOP");
    QString startTC = QStringLiteral("01:00:00:00");
    QString duration = QStringLiteral("300");
    QString channels = QStringLiteral("2");
    QString bits = QStringLiteral("24");
    QString samples = QStringLiteral("48000");
    QString title = QStringLiteral("Interview");
    QString model = QStringLiteral("GFC-1000");
    QString serial = QStringLiteral("SN0042");
};

inline QByteArray gfcamClipXml(const GFCAMClip &clip)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ClipInfo>");
    auto element = [&xml](const char *tag, const QString &value) {
        if (!value.isEmpty())
            xml += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), value);
    };
    xml += QStringLiteral("<Device>");
    element("Model", clip.model);
    element("SerialNo.", clip.serial);
    xml += QStringLiteral("</Device><Video>");
    element("VideoCodec", clip.codec);
    element("Bitrate", clip.bitrate);
    element("DisplaySize", clip.displaySize);
    element("GOPStructure", clip.gop);
    element("FrameRate", clip.frameRate);
    element("DropFrame", clip.dropFrame);
    element("StartTC", clip.startTC);
    element("ClipDuration", clip.duration);
    xml += QStringLiteral("</Video><Audio>");
    element("Channels", clip.channels);
    element("BitsPerSample", clip.bits);
    element("SamplesPerSec", clip.samples);
    xml += QStringLiteral("</Audio>");
    element("Title", clip.title);
    xml += QStringLiteral("</ClipInfo>\n");
    return xml.toUtf8();
}

// One GFCAM clip of the prefix in BIN001: video, the audio files named, a proxy and its CLIPINF.
inline bool writeGFCAMClip(const QString &root, const QString &prefix, const GFCAMClip &clip,
    const QStringList &audioSuffixes = {QStringLiteral("A1"), QStringLiteral("A2")})
{
    const QString bin = QStringLiteral("BIN001/");
    if (!writeFile(root, bin + QStringLiteral("VIDEO/") + prefix + QStringLiteral("0001.MXF")))
        return false;
    for (const QString &suffix : audioSuffixes) {
        if (!writeFile(root, bin + QStringLiteral("AUDIO/") + prefix + suffix + QStringLiteral(".MXF")))
            return false;
    }
    return writeFile(root, bin + QStringLiteral("PROXY/") + prefix + QStringLiteral("P.MP4"))
        && writeFile(root, bin + QStringLiteral("CLIPINF/CLIP") + prefix + QStringLiteral(".XML"), gfcamClipXml(clip));
}

// A BMP drawn by ImageMagick's convert: a red field with a blue square in its top left quarter.
// False where convert is missing or fails.
inline bool convertThumbnail(const QString &path, int width = 64, int height = 36)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    QProcess process;
    process.start(convert,
        {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("xc:red"),
            QStringLiteral("-fill"), QStringLiteral("blue"), QStringLiteral("-draw"),
            QStringLiteral("rectangle 0,0 %1,%2").arg(width / 2 - 1).arg(height / 2 - 1), QStringLiteral("-type"),
            QStringLiteral("TrueColor"), QStringLiteral("BMP3:") + path});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A Canon XF clip folder CONTENTS/CLIPS001/<clip>/ with its parts and its XML file.
inline QStringList canonXFClip(const QString &root, const QString &clip, int parts, bool withXml = true)
{
    QStringList files;
    const QString folder = QStringLiteral("CONTENTS/CLIPS001/%1/").arg(clip);
    for (int i = 1; i <= parts; ++i)
        files << folder + QStringLiteral("%1%2.MXF").arg(clip).arg(i, 2, 10, QLatin1Char('0'));
    if (withXml)
        files << folder + clip + QStringLiteral("M01.XML");
    writeFiles(root, files);
    return files;
}

// An R3D clip folder <magazine>.RDM/<clip>.RDC/ with its parts.
inline QStringList r3dClip(const QString &root, const QString &magazine, const QString &clip, int parts)
{
    QStringList files;
    for (int i = 1; i <= parts; ++i)
        files << QStringLiteral("%1.RDM/%2.RDC/%2_%3.R3D").arg(magazine, clip).arg(i, 3, 10, QLatin1Char('0'));
    writeFiles(root, files);
    return files;
}

// An Ikegami FieldPak with the files given in Avid MediaFiles/MXF/1 (BIN and SYS beside it).
inline bool fieldPak(const QString &root, const QStringList &files, bool withOne = true)
{
    const QString media = withOne ? QStringLiteral("Avid MediaFiles/MXF/1/") : QStringLiteral("Avid MediaFiles/MXF/");
    QDir dir(root);
    if (!dir.mkpath(media) || !dir.mkpath(QStringLiteral("BIN")) || !dir.mkpath(QStringLiteral("SYS")))
        return false;
    for (const QString &file : files) {
        if (!writeFile(root, media + file))
            return false;
    }
    return true;
}

// An ARRIRAW recording: frames in the size-named folder, with its wav and xml folders.
inline QStringList arriRawFolder(const QString &root, const QString &size, int frames,
    const QStringList &wavs = {QStringLiteral("A001C001.wav")}, bool withXml = true)
{
    QStringList files;
    for (int i = 0; i < frames; ++i)
        files << QStringLiteral("%1/A001C001.%2.ari").arg(size).arg(i, 7, 10, QLatin1Char('0'));
    for (const QString &wav : wavs)
        files << QStringLiteral("wav/") + wav;
    if (withXml)
        files << QStringLiteral("xml/A001C001.xml");
    writeFiles(root, files);
    return files;
}

// A frame folder: numbered empty images of the suffix (numbers from `first`, with the gaps
// skipped) and the WAV files named.
inline QStringList frameFolder(const QString &root, const QString &suffix, int count, const QStringList &wavs = {},
    int first = 1, const QList<int> &gaps = {})
{
    QStringList files;
    for (int i = first; files.size() < count; ++i) {
        if (!gaps.contains(i))
            files << QStringLiteral("frame%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(suffix);
    }
    files << wavs;
    writeFiles(root, files);
    return files;
}

} // namespace CardTrees
