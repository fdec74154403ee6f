#include "interchange/assetio/CatDVXML.h"
#include "LibraryLogging.h"

#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/SubtreeStream.h"
#include "interchange/assetio/SubtreeWalk.h"
#include "records/assets/LocationData.h"
#include "records/assets/VideoEssenceData.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

namespace AssetIO::CatDV {

namespace {

const QChar lineFeed = QLatin1Char('\n');
const QChar tab = QLatin1Char('\t');

QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatUniformSeparators);
}

void readEvents(ClipExport &clip, const QString &events)
{
    for (const QString &line : events.split(lineFeed, Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(tab);
        if (fields.size() < 4)
            continue;
        const QString type = fields.at(1).toLower().trimmed();
        if (type != QLatin1String("event") && type != QLatin1String("range")) {
            qCWarning(lcLibrary) << "CatDV Import: unsupported marker type:" << type;
            continue;
        }
        // The in time, then the name: everything after the first space.
        const QString &first = fields.at(0);
        const int space = first.indexOf(QLatin1Char(' '));
        const QString inText = space < 0 ? first : first.left(space);
        const QString name = space < 0 ? QString() : first.mid(space + 1);
        const Media::Timecode in = interpretTimecode(inText);
        const QString &comment = fields.at(3);
        if (type == QLatin1String("range")) {
            clip.logEntries << Qorm::LogEntryData(QImage(), name, in, interpretTimecode(fields.at(2)), comment, 3);
            continue;
        }
        QString text = name;
        if (!comment.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + comment;
        clip.markers << Qorm::OldCaptureMarker(in, text, QColor(0, 255, 0));
    }
}

QString eventsText(const ClipExport &clip)
{
    QStringList lines;
    int number = 0;
    for (const Qorm::OldCaptureMarker &marker : clip.markers) {
        lines << timecodeText(marker.time()) + QStringLiteral(" Marker ") + QString::number(++number) + tab
                + QStringLiteral("Event") + tab + tab + marker.comment();
    }
    // The name goes where the reader takes it, after the in time; the comment in the fourth field.
    for (const Qorm::LogEntryData &entry : clip.logEntries) {
        lines << timecodeText(entry.inTime()) + QLatin1Char(' ') + entry.name() + tab + QStringLiteral("Range") + tab
                + timecodeText(entry.outTime()) + tab + entry.comment();
    }
    return lines.join(lineFeed);
}

// The fields a clip takes from the first descendant of each name; the events of a clip inside
// it are that clip's.
enum Field { Name, Notes, Scene, Take, Project, Tape, MediaPath, Events, FieldCount };

const QVector<QLatin1String> fieldNames {QLatin1String("NAME"), QLatin1String("NOTES"), QLatin1String("SCENE"),
    QLatin1String("TAKE"), QLatin1String("PROJECT"), QLatin1String("TAPE"), QLatin1String("MEDIAPATH"),
    QLatin1String("EVENTS")};
constexpr quint32 allFields = (1u << FieldCount) - 1;
constexpr quint32 ownFields = 1u << Events;

// The clip's own fields, as both readers find them (a null text: not in the clip).
template<typename Text>
void setClipFields(Qorm::ClipData &clip, const Text &text)
{
    QString value = text(Name);
    if (!value.isNull())
        clip.metaData().setClipName(QFileInfo(value).completeBaseName());
    if (!(value = text(Notes)).isNull())
        clip.assetData().setComments(value);
    if (!(value = text(Scene)).isNull())
        clip.metaData().setScene(value);
    if (!(value = text(Take)).isNull())
        clip.metaData().setTake(value);
    if (!(value = text(Project)).isNull())
        clip.capture().setProject(value);
    if (!(value = text(Tape)).isNull())
        clip.capture().setTape(value);
}

// The clip's media path and events, after its user fields, as both readers find them.
template<typename Text>
void setMediaAndEvents(ClipExport &result, const Text &text)
{
    const QString path = text(MediaPath);
    if (!path.isNull()) {
        Qorm::VideoEssenceData video;
        video.fileLocationData().addMediaSpaceLocation(
            Qorm::LocationData(-1, -1, QString(), QUuid(), QString(), path, false, QDateTime(), QVariant()));
        result.clip.setVideoEssence({video});
    }
    const QString events = text(Events);
    if (!events.isEmpty())
        readEvents(result, events);
}

struct NoExtra
{
};

// CLIP elements at any depth, read in one streaming pass into what clipDataFromClipElement
// makes of each.
class ClipStream : public SubtreeStream<NoExtra>
{
public:
    ClipStream()
        : SubtreeStream(fieldNames)
    {
    }

    QList<ClipExport> clips;

private:
    struct Clip
    {
        int target = -1;
        int slot = -1;
        QVector<QPair<QString, int>> users; // name, text
    };
    struct Frame
    {
        int clip = -1; // the clip this element is
        int user = -1; // the text this element collects, a user field of its parent clip
        // Where the element's text goes: the user field round it, unless a clip is nearer.
        int text = -1;
    };

    void startElement() override
    {
        Frame frame;
        if (!m_frames.isEmpty())
            frame.text = m_frames.constLast().text;
        const QStringRef name = reader().qualifiedName();
        if (name == QLatin1String("CLIP")) {
            frame.text = -1;
            Clip clip;
            // The events of a clip inside it are that clip's.
            clip.target = openTarget(allFields, ownFields);
            clip.slot = clips.size();
            clips.append(ClipExport());
            const QXmlStreamAttributes attributes = reader().attributes();
            if (attributes.hasAttribute(QStringLiteral("INDEX")))
                clips.last().clip.assetData().setCustomData(
                    QStringLiteral("CLIPINDEX"), attributes.value(QStringLiteral("INDEX")).toString());
            m_clips.append(clip);
            frame.clip = m_clips.size() - 1;
            m_open.append(frame.clip);
        } else if (!m_frames.isEmpty() && m_frames.constLast().clip >= 0 && name.startsWith(QLatin1String("USER"))) {
            const QString userName = reader().attributes().value(QStringLiteral("name")).toString();
            if (!userName.isEmpty()) {
                m_texts.append(QString());
                frame.user = m_texts.size() - 1;
                m_clips[m_frames.constLast().clip].users.append({userName, frame.user});
                frame.text = frame.user;
            }
        }
        m_frames.append(frame);
    }

    void endElement() override
    {
        const Frame frame = m_frames.takeLast();
        if (frame.clip < 0)
            return;
        m_open.removeOne(frame.clip);
        closeTarget(m_clips.at(frame.clip).target);
        finish(m_clips.at(frame.clip));
        if (m_open.isEmpty()) {
            dropTargets();
            m_clips.clear();
            m_texts.clear();
        }
    }

    void characters(const QString &text) override
    {
        if (!m_frames.isEmpty() && m_frames.constLast().text >= 0)
            m_texts[m_frames.constLast().text] += text;
    }

    void finish(const Clip &state)
    {
        ClipExport &result = clips[state.slot];
        Qorm::ClipData &clip = result.clip;
        const auto text = [this, &state](Field field) { return firstText(state.target, field); };
        setClipFields(clip, text);
        for (const auto &user : state.users) {
            qCDebug(lcLibrary) << "CatDV Import: user field" << user.first << m_texts.at(user.second);
            clip.assetData().setCustomData(user.first, m_texts.at(user.second));
        }
        setMediaAndEvents(result, text);
    }

    QVector<Clip> m_clips;
    QVector<int> m_open;
    QVector<Frame> m_frames;
    QVector<QString> m_texts;
};

// CLIP elements at any depth, read in one walk over the tree as clipDataFromClipElement reads
// each: a lookup per clip would walk its whole subtree again, the clips inside it included.
class ClipWalk : public SubtreeWalk
{
public:
    // The top element of the walk is read as a clip whatever its name.
    explicit ClipWalk(const QDomNode &top)
        : SubtreeWalk(fieldNames)
        , m_top(top)
    {
    }

    QList<QPair<QDomElement, int>> clips; // the element and its target

    ClipExport clip(const QPair<QDomElement, int> &found) const
    {
        const QDomElement &element = found.first;
        ClipExport result;
        Qorm::ClipData &clip = result.clip;
        if (element.hasAttribute(QStringLiteral("INDEX")))
            clip.assetData().setCustomData(QStringLiteral("CLIPINDEX"), element.attribute(QStringLiteral("INDEX")));
        const auto text = [this, &found](Field field) { return firstText(found.second, field); };
        setClipFields(clip, text);

        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!node.isElement() || !node.nodeName().startsWith(QLatin1String("USER")))
                continue;
            const QDomElement user = node.toElement();
            const QString name = user.attribute(QStringLiteral("name"));
            if (name.isEmpty())
                continue;
            // What a clip nested in the field holds is that clip's.
            const QString userText = XmlUtils::textOutside(user, QStringLiteral("CLIP"));
            qCDebug(lcLibrary) << "CatDV Import: user field" << name << userText;
            clip.assetData().setCustomData(name, userText);
        }

        setMediaAndEvents(result, text);
        return result;
    }

private:
    void startElement(const QDomElement &element) override
    {
        if (element == m_top || element.tagName() == QLatin1String("CLIP"))
            clips.append({element, openTarget(allFields, ownFields)});
    }

    const QDomNode m_top;
};

} // namespace

ClipExport clipDataFromClipElement(const QDomElement &element)
{
    ClipWalk walk(element);
    walk.walk(element);
    return walk.clips.isEmpty() ? ClipExport() : walk.clip(walk.clips.constFirst());
}

QList<ClipExport> clipDataFromXML(QDomDocument &document)
{
    ClipWalk walk(document);
    walk.walk(document);
    QList<ClipExport> clips;
    for (const auto &found : qAsConst(walk.clips))
        clips << walk.clip(found);
    return clips;
}

QList<ClipExport> clipDataFromXML(const QByteArray &bytes, QString *error)
{
    ClipStream stream;
    if (!stream.read(bytes, lcLibrary())) {
        if (error)
            *error = stream.error();
        return {};
    }
    return stream.clips;
}

QByteArray clipDataToXML(const QList<ClipExport> &clips)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("CLIPS"));
    document.appendChild(root);
    for (const ClipExport &clipExport : clips) {
        const Qorm::ClipData &clip = clipExport.clip;
        QDomElement element = XmlUtils::createElement(document, root, QStringLiteral("CLIP"));
        const QPair<const char *, QString> fields[] = {
            {"NAME", clip.metaData().clipName()},
            {"SCENE", clip.metaData().scene()},
            {"TAKE", clip.metaData().take()},
            {"PROJECT", clip.capture().project()},
            {"TAPE", clip.capture().tape()},
            {"NOTES", clip.assetData().comments()},
        };
        for (const auto &field : fields)
            XmlUtils::createTextContainingElement(document, element, QLatin1String(field.first), field.second);
        const QMap<QString, QVariant> custom = clip.assetData().customData();
        int number = 0;
        for (auto it = custom.constBegin(); it != custom.constEnd(); ++it) {
            QDomElement user = XmlUtils::createTextContainingElement(
                document, element, QStringLiteral("USER%1").arg(number++), it.value().toString());
            user.setAttribute(QStringLiteral("name"), it.key());
        }
        if (!clip.videoEssence().isEmpty()) {
            XmlUtils::createTextContainingElement(document, element, QStringLiteral("MEDIAPATH"),
                clip.videoEssence().constFirst().fileLocationData().filePath());
        }
        const QString events = eventsText(clipExport);
        if (!events.isEmpty())
            XmlUtils::createTextContainingElement(document, element, QStringLiteral("EVENTS"), events);
    }
    return XmlUtils::docToXMLData(document);
}

ImportMap customFieldImportMap(const QString &path, QString *error)
{
    ImportMap map(QMap<QString, QString> {{QStringLiteral("/CLIPS/CLIP/NAME"), QStringLiteral("CLIPNAME")},
        {QStringLiteral("/CLIPS/CLIP/TAPE"), QStringLiteral("TAPE")},
        {QStringLiteral("/CLIPS/CLIP/NOTES"), QStringLiteral("COMMENTS")}});
    if (error)
        error->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return map;
    const QByteArray bytes = file.readAll();
    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, bytes);
    // The parts of the open elements' path: "/" begins every path, and each element's part is
    // shared by all the paths below it.
    const int root = map.part(-1, QString(QLatin1String("")));
    QVector<int> open;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The clip reader refuses a file deeper than this at the same element.
            if (open.size() >= XmlUtils::MaximumDepth) {
                reader.raiseError(XmlUtils::nestingError());
                break;
            }
            const QStringRef name = reader.name();
            open << map.part(open.isEmpty() ? root : open.constLast(), name.toString());
            if (name.startsWith(QLatin1String("USER"))) {
                for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                    if (attribute.name() == QLatin1String("name")) {
                        map.insert(open.constLast(), attribute.value().toString());
                        break;
                    }
                }
            }
        } else if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
            open.removeLast();
        }
    }
    if (error)
        *error = XmlUtils::readerError(reader);
    return map;
}

} // namespace AssetIO::CatDV
