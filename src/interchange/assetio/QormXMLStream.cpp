/*
 * Reads the own XML as a stream and turns it into records while elements close, without a tree.
 * Each open element has a frame on a stack: its start decides what it is and which clip, container
 * or custom block it belongs to, and its end converts what was collected. Objects refer to each
 * other by index, since the vectors holding them grow meanwhile. In Clips mode a clip is finished
 * at its end tag and the working state dropped once no clip is open; in Containers mode entries
 * are kept until the whole document is read, and logEntries and markerList then choose among the
 * containers.
 */
#include "interchange/assetio/QormXMLStream.h"
#include "LibraryLogging.h"

#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/SubtreeStream.h"

namespace AssetIO::QormXMLStream {

namespace {

// The elements whose first text a clip, an entry or a video takes from its subtree.
enum Field {
    // The values serve as index into fieldNames and into a target's values, and as bit number in
    // bit(), so a new field needs the same place in both lists.
    ClipName,
    Comments,
    Scene,
    Take,
    Project,
    Tape,
    In,
    Out,
    Name,
    Comment,
    Rating,
    Color,
    Time,
    FileName,
    FieldCount
};

// In the order of Field: index 12, for instance, is Time there and "timecode" here.
const QVector<QLatin1String> fieldNames {QLatin1String("clipname"), QLatin1String("comments"), QLatin1String("scene"),
    QLatin1String("take"), QLatin1String("project"), QLatin1String("tape"), QLatin1String("in"), QLatin1String("out"),
    QLatin1String("name"), QLatin1String("comment"), QLatin1String("rating"), QLatin1String("color"),
    QLatin1String("timecode"), QLatin1String("filename")};

// A set of fields is a mask with one bit per field: In is 6, so bit(In) is 64. The 14 fields fit
// the 32 bits.
constexpr quint32 bit(Field field)
{
    return 1u << field;
}

// FileName is in neither set: only a video asks for it, and a clip gets its file name through the
// video's target.
constexpr quint32 clipFields = bit(ClipName) | bit(Comments) | bit(Scene) | bit(Take) | bit(Project) | bit(Tape);
constexpr quint32 entryFields = bit(In) | bit(Out) | bit(Name) | bit(Comment) | bit(Rating) | bit(Color) | bit(Time);

// Tells endElement what to finish or undo. An element whose name matches but which is not taken,
// such as a container outside every clip in Clips mode, stays Other, so that its end pops nothing
// from the lists of open clips and containers.
enum Kind {
    Other,
    ClipElement,
    VideoElement,
    LogEntriesElement,
    MarkersElement,
    LogEntryElement,
    MarkerElement,
    CustomElement,
    CustomFieldElement,
    ValueElement
};

// Besides its fields, what a clip or an entry takes from its subtree: its custom block, the first
// direct child "custom".
struct Held
{
    // Set with the first direct "custom" child, so that later ones are not taken.
    bool customSeen = false;
    // Index into m_blocks, -1 without a block.
    int custom = -1;
    int entry = -1; // what an entry element yielded, once it ended
};

// An entry that could not be read is stored too, with read false, and is skipped when the results
// are gathered.
struct Entry
{
    bool read = false;
    bool capture = false;
    Qorm::LogEntryData data;
};

// An entry belongs to the nearest container of its kind round it, and a container to the nearest
// clip: each entry is held once, however the containers nest.
struct OpenContainer
{
    bool logEntries = false;
    bool insideMarkers = false;
    int outer = -1; // the outermost container of its kind round it, itself when none
    // Index into m_clips of the innermost clip open at the container's start, -1 outside clips.
    int clip = -1;
    // Of an outermost container, the targets of the entries it and those inside it hold, in
    // document order: an entry inside another ends first.
    QVector<int> targets;
};

// A "custom" element: its "customfield" elements in document order, with their texts and the
// texts of their "value" elements. A field belongs to the nearest "custom" round it (one inside
// the block is a block of its own, or none), a value to the nearest field, and a text to the
// nearest field or value.
struct CustomBlock
{
    struct FieldEntry
    {
        QString key;
        QString text;
        // Indexes into the block's valueTexts, which holds the values of all its fields.
        QVector<int> values;
    };
    QVector<FieldEntry> fields;
    QVector<QString> valueTexts;
};

// Where the text of an element goes: a field of a block, or one of its values.
struct TextOwner
{
    int block = -1;
    int field = -1;
    int value = -1;
};

// What is gathered for a clip until its end tag. The lists hold targets instead of entries because
// a target is known at the entry's start, while the entry is only read at its end.
struct ClipState
{
    int target = -1;
    int slot = -1; // in the document's clips, in document order
    // Counts the videos at any depth, those of clips inside it included; the clip takes a file
    // only when this is 1.
    int videos = 0;
    int videoTarget = -1;
    int logEntryContainers = 0;
    // The targets of the clip's log entries and markers, in document order.
    QVector<int> logEntries;
    QVector<int> markers;
};

// State of one open element, pushed last in startElement and popped first in endElement. The owner
// is inherited from the parent, so text inside an unrelated child still reaches the field or value
// round it.
struct Frame
{
    Kind kind = Other;
    int target = -1; // the target this element is
    int clip = -1;
    int container = -1;
    // Says that this element opened the target and has to close it.
    bool pushedVideoTarget = false;
    TextOwner owner;
};

class Reader : public SubtreeStream<Held>
{
public:
    Reader(const QByteArray &bytes, Content content)
        : SubtreeStream(fieldNames)
        , m_bytes(bytes)
        , m_content(content)
    {
    }

    Document run();

private:
    void startElement() override;
    void endElement() override;
    void characters(const QString &text) override;

    QString text(const Target &target, Field field) const;
    QMap<QString, QVariant> customOf(const Target &target) const;
    bool readEntry(const Target &target, bool marker, Qorm::LogEntryData &entry, bool &capture) const;
    void finishClip(const ClipState &state);
    Container containerOf(const OpenContainer &open) const;

    const QByteArray m_bytes;
    const Content m_content;
    Document m_document;
    bool m_rootSeen = false;

    QVector<Frame> m_frames;
    QVector<CustomBlock> m_blocks;
    QVector<ClipState> m_clips;
    // Indexes into m_clips, outermost first.
    QVector<int> m_openClips;
    QVector<OpenContainer> m_containers;
    // In the order the entries end, which differs from document order when they nest; a target's
    // entry index leads here.
    QVector<Entry> m_entries;
    QVector<int> m_openContainers;
};

Document Reader::run()
{
    // On failure only the error is returned: clips finished before the bad spot stay behind in
    // m_document.
    if (!read(ownXmlBytes(m_bytes), lcLibrary())) {
        Document unread;
        unread.error = error();
        return unread;
    }
    // Only now have all entries ended. No clip is tracked in this mode, so nothing the containers
    // refer to has been dropped.
    if (m_content == Containers) {
        for (const OpenContainer &container : qAsConst(m_containers))
            m_document.containers.append(containerOf(container));
    }
    m_document.read = true;
    return m_document;
}

Container Reader::containerOf(const OpenContainer &open) const
{
    Container container;
    container.logEntries = open.logEntries;
    container.insideMarkers = open.insideMarkers;
    for (const int target : open.targets) {
        const int index = this->target(target).entry;
        if (index < 0 || !m_entries.at(index).read)
            continue;
        container.entries.append(m_entries.at(index).data);
        // Appended together with the entry, so that both lists keep the same index.
        container.captureMarkers.append(m_entries.at(index).capture);
    }
    return container;
}

void Reader::characters(const QString &text)
{
    if (m_frames.isEmpty())
        return;
    const TextOwner &owner = m_frames.constLast().owner;
    // The value is tested first because an owner with a value also has a field: text inside
    // "value" does not count as text of the "customfield" round it.
    if (owner.value >= 0)
        m_blocks[owner.block].valueTexts[owner.value] += text;
    else if (owner.field >= 0)
        m_blocks[owner.block].fields[owner.field].text += text;
}

void Reader::startElement()
{
    const QStringRef name = reader().qualifiedName();
    Frame frame;
    // Stays valid to the end of the method, as m_frames grows only in its last statement.
    const Frame *parent = m_frames.isEmpty() ? nullptr : &m_frames.constLast();
    if (parent)
        frame.owner = parent->owner;
    // The version must be known before any entry ends, because readEntry chooses the format by it.
    // A missing or non-decimal one, such as "1.0", gives 0.
    if (!m_rootSeen) {
        m_rootSeen = true;
        bool number = false;
        const int version = reader().attributes().value(QStringLiteral("version")).toString().toInt(&number, 10);
        m_document.version = number ? version : 0;
    }

    const auto newTarget = [this](quint32 wanted) { return openTarget(wanted); };

    if (name == QLatin1String("clip")) {
        if (m_content == Clips) {
            frame.kind = ClipElement;
            ClipState state;
            state.target = frame.target = newTarget(clipFields);
            // The slot is taken at the start tag: a clip inside another ends first, yet the outer
            // one has slot 0 and the inner one slot 1.
            state.slot = m_document.clips.size();
            m_document.clips.append(ClipExport());
            m_clips.append(state);
            frame.clip = m_clips.size() - 1;
            m_openClips.append(frame.clip);
        }
    } else if (name == QLatin1String("video")) {
        frame.kind = VideoElement;
        // A video counts for every open clip. If clip A holds a video and a clip with a video of
        // its own, A counts 2 and the inner clip 1, so only the inner one gets a file.
        for (const int index : qAsConst(m_openClips)) {
            ClipState &state = m_clips[index];
            if (++state.videos != 1)
                continue;
            // The open clips whose first video this is share one target.
            if (frame.target < 0) {
                frame.target = newTarget(bit(FileName));
                frame.pushedVideoTarget = true;
            }
            state.videoTarget = frame.target;
        }
    } else if (name == QLatin1String("logentries") || name == QLatin1String("markers")) {
        // Clips take the containers inside them; the document-level readers take them all.
        if (m_content == Containers || !m_openClips.isEmpty()) {
            const bool logEntries = name == QLatin1String("logentries");
            frame.kind = logEntries ? LogEntriesElement : MarkersElement;
            OpenContainer container;
            container.logEntries = logEntries;
            // Its own index once it is appended below, so the container is its own outermost one
            // unless another of its kind is open.
            container.outer = m_containers.size();
            for (const int open : qAsConst(m_openContainers))
                container.insideMarkers = container.insideMarkers || !m_containers.at(open).logEntries;
            // The list runs from outside to inside, so the first match leads to the outermost
            // container of the kind.
            for (const int open : qAsConst(m_openContainers)) {
                if (m_containers.at(open).logEntries == logEntries) {
                    container.outer = m_containers.at(open).outer;
                    break;
                }
            }
            if (!m_openClips.isEmpty()) {
                container.clip = m_openClips.constLast();
                if (logEntries)
                    ++m_clips[container.clip].logEntryContainers;
            }
            m_containers.append(container);
            frame.container = m_containers.size() - 1;
            m_openContainers.append(frame.container);
        }
    } else if (name == QLatin1String("logentry") || name == QLatin1String("marker")) {
        const bool marker = name == QLatin1String("marker");
        int nearest = -1;
        // Searched from the inside out for a container of the matching kind: a marker skips an
        // open "logentries" and goes to the "markers" round it. Without a match the entry is not
        // taken.
        for (int i = m_openContainers.size() - 1; i >= 0 && nearest < 0; --i) {
            if (m_containers.at(m_openContainers.at(i)).logEntries != marker)
                nearest = m_openContainers.at(i);
        }
        if (nearest >= 0) {
            frame.kind = marker ? MarkerElement : LogEntryElement;
            frame.target = newTarget(entryFields);
            const OpenContainer &container = m_containers.at(nearest);
            // Recorded at the start tag, which keeps an outer entry ahead of those inside it.
            if (m_content == Containers)
                m_containers[container.outer].targets.append(frame.target);
            if (container.clip >= 0) {
                ClipState &clip = m_clips[container.clip];
                (marker ? clip.markers : clip.logEntries).append(frame.target);
            }
        }
    } else if (name == QLatin1String("custom")) {
        // Cuts the link to the block round this one first, so that a "custom" that is not taken
        // loses its fields and values instead of adding them to that block.
        frame.owner = TextOwner();
        // Only a direct child of a clip or an entry is taken; a video can have a target too and is
        // ruled out by its kind.
        if (parent && parent->target >= 0 && parent->kind != VideoElement && !target(parent->target).customSeen) {
            frame.kind = CustomElement;
            m_blocks.append(CustomBlock());
            frame.owner.block = m_blocks.size() - 1;
            Target &owner = target(parent->target);
            owner.customSeen = true;
            owner.custom = frame.owner.block;
        }
    } else if (name == QLatin1String("customfield")) {
        if (frame.owner.block >= 0) {
            frame.kind = CustomFieldElement;
            const QXmlStreamAttributes attributes = reader().attributes();
            const QString userName = attributes.value(QStringLiteral("username")).toString();
            // The user name goes before the id as key; with neither, the key is empty and customOf
            // leaves the field out.
            const QString key
                = unescapeOwnXmlText(userName.isEmpty() ? attributes.value(QStringLiteral("id")).toString() : userName);
            CustomBlock &block = m_blocks[frame.owner.block];
            block.fields.append({key, QString(), {}});
            frame.owner.field = block.fields.size() - 1;
            // Without this, a field inside a value would send its text to that value of the outer
            // field.
            frame.owner.value = -1;
        }
    } else if (name == QLatin1String("value")) {
        if (frame.owner.field >= 0) {
            frame.kind = ValueElement;
            CustomBlock &block = m_blocks[frame.owner.block];
            block.valueTexts.append(QString());
            frame.owner.value = block.valueTexts.size() - 1;
            block.fields[frame.owner.field].values.append(frame.owner.value);
        }
    }
    m_frames.append(frame);
}

void Reader::endElement()
{
    if (m_frames.isEmpty())
        return;
    const Frame frame = m_frames.takeLast();
    switch (frame.kind) {
    case ClipElement:
        m_openClips.removeLast();
        closeTarget(frame.target);
        finishClip(m_clips.at(frame.clip));
        // Outside every clip nothing read so far is asked for again: a file of many clips is
        // held one clip at a time.
        if (m_openClips.isEmpty()) {
            // These refer to each other by index and have to go together. The frames still open
            // lie outside every clip and hold no such index, and the next clip starts again from
            // 0.
            dropTargets();
            m_blocks.clear();
            m_clips.clear();
            m_containers.clear();
            m_entries.clear();
        }
        break;
    case VideoElement:
        // A video outside clips, or one that is not the first of any open clip, has no target to
        // close.
        if (frame.pushedVideoTarget)
            closeTarget(frame.target);
        break;
    case LogEntriesElement:
    case MarkersElement:
        m_openContainers.removeLast();
        break;
    case LogEntryElement:
    case MarkerElement: {
        // Texts and custom block are complete at the end tag, so the entry is converted here;
        // clips and containers find it through the target's entry index.
        closeTarget(frame.target);
        Entry entry;
        entry.read = readEntry(target(frame.target), frame.kind == MarkerElement, entry.data, entry.capture);
        m_entries.append(entry);
        target(frame.target).entry = m_entries.size() - 1;
        break;
    }
    case CustomElement:
    case CustomFieldElement:
    case ValueElement:
    case Other:
        break;
    }
}

QString Reader::text(const Target &target, Field field) const
{
    return unescapeOwnXmlText(target.values[size_t(field)]);
}

QMap<QString, QVariant> Reader::customOf(const Target &target) const
{
    QMap<QString, QVariant> values;
    if (target.custom < 0)
        return values;
    const CustomBlock &block = m_blocks.at(target.custom);
    for (const CustomBlock::FieldEntry &field : block.fields) {
        if (field.key.isEmpty())
            continue;
        QStringList list;
        for (const int value : field.values) {
            const QString &item = block.valueTexts.at(value);
            if (!item.isEmpty())
                list << unescapeOwnXmlText(item);
        }
        // Non-empty values give a list, even of one: "a" and "" give a list with just "a". Without
        // any, the field's own text is the value. A repeated key replaces the earlier one.
        if (list.isEmpty())
            values.insert(field.key, unescapeOwnXmlText(field.text));
        else
            values.insert(field.key, list);
    }
    return values;
}

// Gives false when the element holds no usable time, and entry is then left as it was. On success,
// capture tells finishClip which of the clip's two lists the entry belongs to.
bool Reader::readEntry(const Target &target, bool marker, Qorm::LogEntryData &entry, bool &capture) const
{
    const auto asMarker = [&]() {
        const Media::Timecode time = interpretTimecode(text(target, Time));
        if (time.isNull())
            return false;
        const QString colorName = text(target, Color);
        entry = Qorm::LogEntryData(
            time, text(target, Comment), colorName.isEmpty() ? QColor() : markerColorFromUserString(colorName));
        entry.setCustomData(customOf(target));
        return true;
    };
    capture = false;
    // A version 1 marker is read by its "timecode" alone; capture stays false, so it ends up with
    // the log entries.
    if (marker && m_document.version == 1)
        return asMarker();
    const Media::Timecode inTime = interpretTimecode(text(target, In));
    const Media::Timecode outTime = interpretTimecode(text(target, Out));
    // One of the two times is enough for a log entry.
    if (inTime.isNull() && outTime.isNull()) {
        // A capture marker: one time, a comment and a colour.
        capture = marker && asMarker();
        return capture;
    }
    bool isNumber = false;
    int rating = text(target, Rating).toInt(&isNumber);
    // Text that is no number gives 3, and numbers are held to 1 to 5: "9" becomes 5 and "0"
    // becomes 1.
    if (!isNumber)
        rating = 3;
    entry = Qorm::LogEntryData(
        QImage(), text(target, Name), inTime, outTime, text(target, Comment), qBound(1, rating, 5));
    entry.setCustomData(customOf(target));
    const QString colorName = text(target, Color);
    if (!colorName.isEmpty()) {
        const QColor color = markerColorFromUserString(colorName);
        // An invalid colour is not set, so the entry keeps its default.
        if (color.isValid())
            entry.setColor(color);
    }
    return true;
}

// Runs at the clip's end tag, while its targets and blocks still exist. Null texts are skipped,
// which leaves the record's default in place; an empty text that is not null is set.
void Reader::finishClip(const ClipState &state)
{
    const Target &target = this->target(state.target);
    ClipExport &clipExport = m_document.clips[state.slot];
    Qorm::ClipData &clip = clipExport.clip;
    QString value = text(target, ClipName);
    if (!value.isNull())
        clip.metaData().setClipName(value);
    if (!(value = text(target, Comments)).isNull())
        clip.assetData().setComments(value);
    if (target.custom >= 0)
        clip.assetData().setCustomData(customOf(target));
    if (!(value = text(target, Scene)).isNull())
        clip.metaData().setScene(value);
    if (!(value = text(target, Take)).isNull())
        clip.metaData().setTake(value);
    if (!(value = text(target, Project)).isNull())
        clip.capture().setProject(value);
    if (!(value = text(target, Tape)).isNull())
        clip.capture().setTape(value);
    // With two or more videos no file is taken, not even the first.
    if (state.videos == 1 && state.videoTarget >= 0) {
        const QString fileName = text(this->target(state.videoTarget), FileName);
        if (!fileName.isNull()) {
            Qorm::VideoEssenceData video;
            video.fileLocationData().addMediaSpaceLocation(
                Qorm::LocationData(-1, -1, QString(), QUuid(), QString(), fileName, false, QDateTime(), QVariant()));
            clip.setVideoEssence({video});
        }
    }
    // The version does not change within the loop, so it warns once per "logentries" of the clip
    // or not at all.
    for (int i = 0; i < state.logEntryContainers && m_document.version != 1; ++i)
        qCWarning(lcLibrary) << "logEntriesFromXML: unexpected XML version:" << m_document.version;
    // Log entries go before markers. A marker with an in or out time, or one of version 1, joins
    // the log entries; only capture markers go to the clip's markers.
    for (const QVector<int> *targets : {&state.logEntries, &state.markers}) {
        for (const int entryTarget : *targets) {
            const int at = this->target(entryTarget).entry;
            if (at < 0 || !m_entries.at(at).read)
                continue;
            const Entry &entry = m_entries.at(at);
            if (!entry.capture) {
                clipExport.logEntries << entry.data;
                continue;
            }
            Qorm::OldCaptureMarker marker(entry.data.inTime(), entry.data.comment(), entry.data.color());
            marker.setCustomData(entry.data.customData());
            clipExport.markers << marker;
        }
    }
}

} // namespace

Document read(const QByteArray &bytes, Content content)
{
    return Reader(bytes, content).run();
}

QList<Qorm::LogEntryData> logEntries(const Document &document)
{
    const Container *only = nullptr;
    for (const Container &container : document.containers) {
        if (!container.logEntries)
            continue;
        // Nested containers count as well, so a "logentries" inside another also gives an empty
        // result.
        if (only)
            return {};
        only = &container;
    }
    if (!only)
        return {};
    if (document.version != 1)
        qCWarning(lcLibrary) << "logEntriesFromXML: unexpected XML version:" << document.version;
    return only->entries;
}

QList<Qorm::LogEntryData> markerList(const Document &document)
{
    // In version 1 the first "logentries" answers, even when it is empty; only a document without
    // one goes on to the "markers".
    if (document.version == 1) {
        for (const Container &container : document.containers) {
            if (container.logEntries)
                return container.entries;
        }
    }
    QList<Qorm::LogEntryData> entries;
    for (const Container &container : document.containers) {
        // The outermost "markers" already holds the entries of those inside it, which are passed
        // over.
        if (!container.logEntries && !container.insideMarkers)
            entries << container.entries;
    }
    return entries;
}

} // namespace AssetIO::QormXMLStream
