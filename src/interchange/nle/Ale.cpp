#include "interchange/nle/Ale.h"

#include "LibraryLogging.h"

#include "util/files/FileUtils.h"
#include "util/locations/DragFolder.h"
#include "util/uuid/Uuid.h"

#include <QFile>

namespace NLE::Avid {

namespace {

QStringList aleFiles;

QString videoFormat(const Qorm::VideoEssenceData &video)
{
    const Media::FrameSize size = video.frameSize();
    const Media::FrameRate rate = video.frameRate();
    const bool ntscRate = rate.numerator() == 30000 && rate.denominator() == 1001;
    if (size.width() == 720 && (size.height() == 480 || size.height() == 486 || size.height() == 512) && ntscRate)
        return QStringLiteral("NTSC");
    // Avid takes high definition by its lines; "PAL" would make it standard definition.
    if (size.height() >= 1080)
        return QStringLiteral("1080");
    if (size.height() >= 720)
        return QStringLiteral("720");
    return QStringLiteral("PAL");
}

// A tab or line break in a name would end its field or the Data line.
QString oneField(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// ALE's End is exclusive (Start plus Duration): one frame past the clip's last frame.
Media::Timecode exclusiveEnd(const Qorm::ClipData &clip)
{
    const Media::Timecode last = clip.timecodeEnd();
    return last.isNull() ? last : Media::Timecode::fromFrameCount(last.totalFrames() + 1, last.frameRate());
}

// Written new under a name no other file of the run has.
QString writeFile(const QString &name, const QString &suffix, const QByteArray &data, const char *what)
{
    const QString tail = createRandomUuid().toString(QUuid::WithBraces) + suffix;
    // A long clip name is cut to what the file system takes, between two characters.
    const QString fileName = FileUtils::fitFileNameStem(FileUtils::sanitizeFilename(name), tail.toUtf8().size()) + tail;
    QString path;
    QString error;
    if (DragFolder::writeNewFile(fileName, data, &path, &error) != DragFolder::WriteResult::Written) {
        qCWarning(lcLibrary).noquote() << what << "- could not create temporary file for" << fileName << error;
        return QString();
    }
    aleFiles.append(path);
    return path;
}

} // namespace

QByteArray Ale::aleText(const Qorm::ClipData &clip, const Media::Timecode &markIn, const Media::Timecode &markOut)
{
    const Qorm::VideoEssenceData video = clip.videoEssence().first();
    const QString tab = QStringLiteral("\t");
    const QStringList lines {
        QStringLiteral("Heading"),
        QStringLiteral("FIELD_DELIM") + tab + QStringLiteral("TABS"),
        QStringLiteral("VIDEO_FORMAT") + tab + videoFormat(video),
        QStringLiteral("AUDIO_FORMAT") + tab + QStringLiteral("48khz"),
        QStringLiteral("FPS") + tab + video.frameRate().toFpsString(),
        QString(),
        QStringLiteral("Column"),
        QStringList {QStringLiteral("Name"), QStringLiteral("Tracks"), QStringLiteral("Start"), QStringLiteral("End"),
            QStringLiteral("Mark IN"), QStringLiteral("Mark Out")}
            .join(tab),
        QString(),
        QStringLiteral("Data"),
        QStringList {oneField(clip.metaData().clipName()), QStringLiteral("VA1A2"),
            clip.timecodeStart().toString(Media::Timecode::FormatColon),
            exclusiveEnd(clip).toString(Media::Timecode::FormatColon), markIn.toString(Media::Timecode::FormatColon),
            markOut.toString(Media::Timecode::FormatColon)}
            .join(tab),
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString Ale::createAleFile(
    const QString &name, const Qorm::ClipData &clip, const Media::Timecode &markIn, const Media::Timecode &markOut)
{
    if (clip.videoEssence().isEmpty()) {
        qCWarning(lcLibrary) << "Ale - clip has no video, no ale file for" << name;
        return QString();
    }
    if (DragFolder::path().isEmpty()) {
        qCWarning(lcLibrary) << "Ale: could not locate temporary dir for ale data";
        return QString();
    }
    const QString path = writeFile(name, QStringLiteral(".ale"), aleText(clip, markIn, markOut), "Ale");
    if (!path.isEmpty())
        qCWarning(lcLibrary) << "Ale - created temporary file for ale data" << path;
    return path;
}

QString Ale::createAafFile(const QString &name, const QByteArray &data)
{
    qCDebug(lcLibrary) << "createAaf:" << name << data.size();
    if (DragFolder::path().isEmpty()) {
        qCWarning(lcLibrary) << "Aaf: could not locate temporary dir for aaf data";
        return QString();
    }
    return writeFile(name, QStringLiteral(".ziz.aaf"), data, "Aaf");
}

void Ale::cleanup()
{
    const QStringList files = aleFiles;
    for (const QString &path : files)
        QFile::remove(path);
    aleFiles.clear();
    DragFolder::release();
}

QStringList Ale::temporaryFiles()
{
    return aleFiles;
}

} // namespace NLE::Avid
