#include "interchange/assetio/FCPClipImport.h"
#include "LibraryLogging.h"

#include "interchange/assetio/SubtreeWalk.h"
#include "interchange/nle/NLE.h"
#include "records/assets/VideoEssenceData.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QUrl>

using NLE::FCP::InterchangeFormat::FCPClipData;
using NLE::FCP::InterchangeFormat::FCPMarkerEntry;

namespace AssetIO::FCP {

namespace {

QString textOf(const QDomElement &element, const char *tagName)
{
    return XmlUtils::readTextContainingElement(element, QLatin1String(tagName));
}

// Text that is no number, and missing text, count as 0.
qint64 numberOf(const QDomElement &element, const char *tagName)
{
    bool ok = false;
    const qint64 value = textOf(element, tagName).toLongLong(&ok, 10);
    return ok ? value : 0;
}

bool hasNumber(const QDomElement &element, const char *tagName)
{
    bool ok = false;
    textOf(element, tagName).toLongLong(&ok, 10);
    return ok;
}

// The text of a field of the clip: what a clip nested in it holds is that clip's.
QString fieldText(const QDomElement &element)
{
    return XmlUtils::textOutside(element, QStringLiteral("clip"));
}

bool isTrue(const QString &text)
{
    return text.toLower() == QLatin1String("true");
}

Media::Timecode fromFrames(qint64 count, const Media::FrameRate &rate)
{
    return Media::Timecode::fromFrameCount(count, rate);
}

// An end before the first frame would wrap round to the last frame of the day: there is none.
Media::Timecode endFromFrames(qint64 count, const Media::FrameRate &rate)
{
    return count < 0 ? Media::Timecode() : fromFrames(count, rate);
}

QDomElement firstElement(const QDomElement &element, const char *tagName)
{
    return element.elementsByTagName(QLatin1String(tagName)).at(0).toElement();
}

// The file elements written in full, by id: a file element that carries only its id stands for
// the one with that id (the first with content, in document order).
using FileIndex = QHash<QString, QDomElement>;

FileIndex fileIndex(const QDomDocument &document)
{
    FileIndex files;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("file"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement file = elements.at(i).toElement();
        const QString id = file.attribute(QStringLiteral("id"));
        if (!id.isEmpty() && !file.firstChildElement().isNull() && !files.contains(id))
            files.insert(id, file);
    }
    return files;
}

QDomElement resolvedFile(const QDomElement &file, const FileIndex &files)
{
    if (file.isNull() || !file.firstChildElement().isNull())
        return file;
    return files.value(file.attribute(QStringLiteral("id")), file);
}

// The video clip item of a clip: media, video, track, clip item, by first children only, the
// nesting the writers give it.
QDomElement videoClipItem(const QDomElement &media)
{
    QDomElement item = media;
    for (int level = 0; level < 3; ++level) {
        if (!item.hasChildNodes())
            return QDomElement();
        item = item.firstChild().toElement();
        if (item.isNull())
            return QDomElement();
    }
    return item;
}

// How the clip's media counts its frames: the display format of the timecode of the clip's
// file, wherever the file is written in full; empty when it gives none.
QString clipDisplayFormat(const QDomElement &clipElement, const FileIndex &files)
{
    const QDomElement item = videoClipItem(clipElement.firstChildElement(QStringLiteral("media")));
    const QDomElement file = resolvedFile(item.firstChildElement(QStringLiteral("file")), files);
    const QDomElement timecode = file.firstChildElement(QStringLiteral("timecode"));
    return timecode.isNull() ? QString() : textOf(timecode, "displayformat").trimmed();
}

Media::FrameRate frameRate(const QDomElement &element, const QString &displayFormat)
{
    const bool ntsc = isTrue(textOf(element, "ntsc"));
    const qint64 timebase = numberOf(element, "timebase");
    switch (timebase) {
    case 25:
    case 50:
        return Media::FrameRate(int(timebase), 1, false);
    case 24:
    case 30:
    case 60:
        break;
    default:
        qCWarning(lcLibrary) << "FCP XML Import: unhandled framerate:" << timebase
                             << "drop:" << (ntsc ? "true" : "false");
        return Media::FrameRate();
    }
    if (!ntsc)
        return Media::FrameRate(int(timebase), 1, false);
    const bool drop = timebase != 24 && displayFormat.compare(QLatin1String("NDF"), Qt::CaseInsensitive) != 0;
    return Media::FrameRate(int(timebase) * 1000, 1001, drop);
}

void updateFromMedia(FCPClipData &clip, const QDomElement &element, const FileIndex &files);
// below: the text of the first "displayformat" below the clip, the clips inside it included.
FCPClipData clipFromElement(const QDomElement &element, const FileIndex &files, const QString &below);

// Clip elements at any depth with the first "displayformat" below each, found in one walk: a
// lookup per clip would walk its whole subtree again, the clips inside it included.
class DisplayFormatWalk : public SubtreeWalk
{
public:
    DisplayFormatWalk()
        : SubtreeWalk({QLatin1String("displayformat")})
    {
    }

    QList<QPair<QDomElement, int>> clips; // the element and its target
    QString displayFormat(int target) const { return firstText(target, 0); }

private:
    void startElement(const QDomElement &element) override
    {
        if (element.tagName() == QLatin1String("clip"))
            clips.append({element, openTarget(1)});
    }
};

QColor convertToQormColor(const QColor &color)
{
    struct Entry
    {
        QColor fcp;
        QColor qorm;
    };
    static const Entry table[] = {
        {QColor(255, 0, 0), QColor(Qt::red)},
        {QColor(255, 127, 0), QColor(QStringLiteral("orange"))},
        {QColor(255, 255, 0), QColor(Qt::yellow)},
        {QColor(48, 191, 72), QColor(Qt::green)},
        {QColor(48, 191, 191), QColor(Qt::cyan)},
        {QColor(0, 128, 255), QColor(Qt::blue)},
        {QColor(127, 0, 255), QColor(Qt::darkMagenta)},
        {QColor(255, 0, 127), QColor(Qt::magenta)},
    };
    for (const Entry &entry : table) {
        if (entry.fcp == color)
            return entry.qorm;
    }
    qCWarning(lcLibrary) << "convertToQormColor: unknown color:" << color.name();
    return color;
}

} // namespace

QList<FCPClipData> clipDataFromXML(const QByteArray &bytes, QString *error)
{
    QDomDocument document;
    if (!XmlUtils::loadDomDocument(document, bytes, error))
        return {};
    return clipDataFromXML(document);
}

QList<FCPClipData> clipDataFromXML(QDomDocument &document)
{
    QList<FCPClipData> clips;
    const FileIndex files = fileIndex(document);
    DisplayFormatWalk walk;
    walk.walk(document);
    for (const auto &clip : qAsConst(walk.clips))
        clips << clipFromElement(clip.first, files, walk.displayFormat(clip.second));
    return clips;
}

FCPClipData clipDataFromClipElement(const QDomElement &element)
{
    return clipFromElement(element, fileIndex(element.ownerDocument()), textOf(element, "displayformat"));
}

namespace {

FCPClipData clipFromElement(const QDomElement &element, const FileIndex &files, const QString &below)
{
    QString displayFormat = clipDisplayFormat(element, files);
    if (displayFormat.isEmpty())
        displayFormat = below.trimmed();
    FCPClipData clip;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("name"))
            clip.clipName = fieldText(child);
        else if (tag == QLatin1String("ismasterclip"))
            clip.isMaster = isTrue(fieldText(child));
        else if (tag == QLatin1String("rate"))
            clip.frameFormat.setFrameRate(frameRate(child, displayFormat));
        else if (tag == QLatin1String("logginginfo"))
            updateLoggingInfoFromElement(clip, child);
        else if (tag == QLatin1String("labels"))
            updateLabelInfoFromElement(clip, child);
        else if (tag == QLatin1String("comments"))
            updateCommentsFromElement(clip, child);
        else if (tag == QLatin1String("media"))
            updateFromMedia(clip, child, files);
        else if (tag == QLatin1String("marker"))
            updateFromMarkerElement(clip, child);
    }
    return clip;
}

} // namespace

Media::FrameRate frameRateFromElement(const QDomElement &element)
{
    // How frames are counted is the timecode's business: a clip's rate finds it below the clip,
    // a timecode's rate beside itself.
    return frameRate(element, textOf(element.parentNode().toElement(), "displayformat").trimmed());
}

void updateLoggingInfoFromElement(FCPClipData &clip, const QDomElement &element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("description"))
            clip.description = fieldText(child);
        else if (tag == QLatin1String("scene"))
            clip.scene = fieldText(child);
        else if (tag == QLatin1String("shottake"))
            clip.take = fieldText(child);
        else if (tag == QLatin1String("lognote"))
            clip.logNote = fieldText(child);
        else if (tag == QLatin1String("good")) {
            clip.hasGood = true;
            clip.good = isTrue(fieldText(child));
        }
    }
}

void updateLabelInfoFromElement(FCPClipData &clip, const QDomElement &element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("label2"))
            clip.label2 = fieldText(child);
    }
}

void updateCommentsFromElement(FCPClipData &clip, const QDomElement &element)
{
    const QPair<const char *, QString FCPClipData::*> fields[] = {
        {"mastercomment1", &FCPClipData::masterComment1},
        {"mastercomment2", &FCPClipData::masterComment2},
        {"mastercomment3", &FCPClipData::masterComment3},
        {"mastercomment4", &FCPClipData::masterComment4},
        {"clipcommenta", &FCPClipData::commentA},
        {"clipcommentb", &FCPClipData::commentB},
    };
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        for (const auto &field : fields) {
            if (child.tagName() == QLatin1String(field.first))
                clip.*field.second = fieldText(child);
        }
    }
}

void updateFromMediaElement(FCPClipData &clip, const QDomElement &element)
{
    updateFromMedia(clip, element, fileIndex(element.ownerDocument()));
}

namespace {

void updateFromMedia(FCPClipData &clip, const QDomElement &element, const FileIndex &files)
{
    const QDomElement item = videoClipItem(element);
    if (item.isNull())
        return;
    const Media::FrameRate rate = clip.frameFormat.frameRate();
    clip.masterStart = fromFrames(numberOf(item, "start"), rate);
    // "end" counts one past the last frame; without it the clip item has no last frame.
    clip.masterEnd = hasNumber(item, "end") ? endFromFrames(numberOf(item, "end") - 1, rate) : Media::Timecode();

    const QDomElement file = resolvedFile(firstElement(item, "file"), files);
    if (!file.isNull()) {
        // Percent escapes stand for UTF-8 bytes, as the writer makes them.
        clip.path = QUrl::fromPercentEncoding(textOf(file, "pathurl").toUtf8());
        QDomElement timecode = firstElement(file, "timecode");
        if (timecode.isNull())
            timecode = firstElement(item, "timecode");
        if (!timecode.isNull()) {
            const qint64 first = numberOf(timecode, "frame");
            clip.masterStart = fromFrames(first, rate);
            if (!clip.masterEnd.isNull())
                clip.masterEnd = fromFrames(first + clip.masterEnd.totalFrames(), rate);
            clip.reel = textOf(timecode, "name");
        }
        if (hasNumber(file, "duration"))
            clip.masterEnd = endFromFrames(clip.masterStart.totalFrames() + numberOf(file, "duration") - 1, rate);
    }

    // The subclip's range within the media, as FCP 7 ("subclipinfo") or Premiere Pro (its soft
    // offsets) gives it: the end offset counts the media's frames after the subclip's last.
    const QDomElement subclip = item.firstChildElement(QStringLiteral("subclipinfo"));
    const QDomElement softStart = item.firstChildElement(QStringLiteral("pproSoftStartOffset"));
    if (subclip.isNull() && softStart.isNull())
        return;
    const qint64 startOffset
        = subclip.isNull() ? numberOf(item, "pproSoftStartOffset") : numberOf(subclip, "startoffset");
    const qint64 endOffset = subclip.isNull() ? numberOf(item, "pproSoftEndOffset") : numberOf(subclip, "endoffset");
    clip.subIn = fromFrames(clip.masterStart.totalFrames() + startOffset, rate);
    clip.subOut
        = clip.masterEnd.isNull() ? Media::Timecode() : endFromFrames(clip.masterEnd.totalFrames() - endOffset, rate);
}

} // namespace

void updateFromMarkerElement(FCPClipData &clip, const QDomElement &element)
{
    if (!element.hasChildNodes())
        return;
    const qint64 in = numberOf(element, "in");
    const qint64 out = hasNumber(element, "out") ? numberOf(element, "out") : -1;

    FCPMarkerEntry marker;
    marker.name = textOf(element, "name");
    marker.comment = textOf(element, "comment");
    bool pproCode = false;
    const quint32 code = textOf(element, "pproColor").trimmed().toUInt(&pproCode, 10);
    if (pproCode) {
        // Premiere Pro's own colour code.
        marker.colour = NLE::PremierePro::pproColorToColor(code);
    } else if (!element.firstChildElement(QStringLiteral("color")).isNull()) {
        const qint64 red = numberOf(element, "red");
        const qint64 green = numberOf(element, "green");
        const qint64 blue = numberOf(element, "blue");
        const auto component = [](qint64 value) { return value >= 0 && value <= 255; };
        const QColor color = component(red) && component(green) && component(blue)
            ? QColor(int(red), int(green), int(blue))
            : QColor();
        marker.colour = convertToQormColor(color);
    }
    const Media::FrameRate rate = clip.frameFormat.frameRate();
    const qint64 base = clip.masterStart.totalFrames();
    marker.in = fromFrames(base + in, rate);
    // xmeml's out is the first frame after the marker, an entry's out point its last frame. -1,
    // or an out point that leaves the marker one frame or none, is a marker on one frame.
    if (out > in && out - 1 > in)
        marker.out = fromFrames(base + out - 1, rate);
    clip.markers << marker;
}

ClipExport clipExportFromFCPClipData(const FCPClipData &clip, const QList<Qorm::CustomMetaDataFieldData> &)
{
    Qorm::AssetData asset;
    asset.setCustomData(QMap<QString, QVariant>());
    asset.setComments(clip.description);
    Qorm::VideoEssenceData video;
    video.setFrameRate(clip.frameFormat.frameRate());

    ClipExport result;
    result.clip.metaData().setClipName(clip.clipName);
    result.clip.metaData().setScene(clip.scene);
    result.clip.metaData().setTake(clip.take);
    result.clip.capture().setTape(clip.reel);
    result.clip.setAssetData(asset);
    result.clip.setVideoEssence({video});
    for (const FCPMarkerEntry &marker : clip.markers)
        result.logEntries << Qorm::LogEntryData(marker.in, marker.out, marker.name, marker.comment, marker.colour);
    return result;
}

QMap<QString, QString> customFieldImportMap()
{
    QMap<QString, QString> map;
    map.insert(QStringLiteral("/xmeml/clip/name"), QStringLiteral("CLIPNAME"));
    map.insert(QStringLiteral("/xmeml/clip/logginginfo/scene"), QStringLiteral("SCENE"));
    map.insert(QStringLiteral("/xmeml/clip/logginginfo/shottake"), QStringLiteral("TAKE"));
    for (const char *comment :
        {"mastercomment1", "mastercomment2", "mastercomment3", "mastercomment4", "clipcommenta", "clipcommentb"})
        map.insert(QStringLiteral("/xmeml/clip/comments/") + QLatin1String(comment), QStringLiteral("COMMENTS"));
    return map;
}

} // namespace AssetIO::FCP
