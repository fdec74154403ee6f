/*
 * Reads one partition of an MXF file and builds its tree of packages, tracks, sequences and
 * components. parse() checks the key at the partition's offset, decodes the pack, and walks the
 * items behind it until the next partition, the first essence or system item, or an item it cannot
 * use. Sets are placed mainly by file order, under the current package, its last track and that
 * track's last sequence. Sequences and components that do not fit there wait in lists, and once
 * the walk is over they are matched by the UUIDs that tracks and sequences name.
 */
#include "media/mxf/Partition.h"

#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/File.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/Package.h"
#include "media/mxf/Sequence.h"
#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"
#include "media/mxf/Track.h"
#include "media/mxf/TwoByteTag.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include "LibraryLogging.h"

#include <QSet>
#include <QUuid>

namespace Mxf {

namespace {

// An object's debug form, for a warning line of its own.
template<typename T>
QString debugText(const T &object)
{
    // The temporary QDebug writes into the string and is finished at the end of its statement, so
    // the text is complete before it is trimmed of the trailing space.
    QString text;
    QDebug(&text) << object;
    return text.trimmed();
}

} // namespace

Partition::Partition(File *file, long long offset, WrappingType wrapping)
    : m_file(file)
    , m_partitionOffset(offset)
    , m_wrapping(wrapping)
{
}

// The waiting lists hold only what found no parent. Whatever was handed to a track or sequence has
// been erased from them, since deleting it here would pull it from under its new parent.
Partition::~Partition()
{
    qDeleteAll(m_unpackagedAudioDescriptors);
    qDeleteAll(m_unpackagedVideoDescriptors);
    delete m_materialPackage;
    qDeleteAll(m_sourcePackages);
    qDeleteAll(m_outOfOrderSequences);
    qDeleteAll(m_outOfOrderSourceClips);
    qDeleteAll(m_outOfOrderTimecodeComponents);
}

// Fails only when no partition starts at the offset. A walk that breaks off early still returns
// true, with what was gathered up to there.
bool Partition::parse()
{
    // This also sets where the file reads on: the walk's first nextKeyValue() continues behind
    // this item, so no other item may be read from the file in between.
    const KeyValue item = m_file->keyValueAt(m_partitionOffset);
    if (item.isNull() || !item.key().isPartition()) {
        qCWarning(lcLibrary) << "Mxf::Partition: unhandled partition type" << item.key();
        return false;
    }
    m_partitionKey = item.key();
    m_pack = item.valueAsPartitionPack();
    // Matching has to wait for the end of the walk, because a sequence can lie before the track
    // that names it and a clip before its sequence.
    walk();
    associateAnyOutOfOrderComponents();
    return true;
}

void Partition::walk()
{
    for (KeyValue item = m_file->nextKeyValue(); !item.isNull(); item = m_file->nextKeyValue()) {
        const Key key = item.key();
        if (key.isPartition())
            return;
        // Items only ever lie further on; one that does not would read the same sets again.
        if (item.keyOffset() <= qMax(m_lastProcessedKeyPos, m_partitionOffset)) {
            qCWarning(lcLibrary) << "Mxf::Partition: item does not follow the one before, at" << item.keyOffset();
            return;
        }
        // Noted before the item is handled: the next item is compared with it, and the index
        // segment branch below takes its position from it.
        m_lastProcessedKeyPos = item.keyOffset();

        // Comes before the end-of-file check, so an essence item that claims more than the file
        // holds still gets its start recorded.
        if (key.isSystemItemMetadata() || key.isEssenceDictionary()) {
            parseEssenceDictionary(item);
            return;
        }
        // A set cut by the end of the file would be read in part, its references lost: the
        // walk keeps what lies whole before it. A file being recorded may have grown since.
        const long long end = item.valueSection().end();
        // When the size reported is too small, reading the item's last byte settles it: for an
        // item ending at 5000 that is the byte at 4999.
        if (end > m_file->fileSize() && m_file->data(end - 1, 1).isEmpty()) {
            qCWarning(lcLibrary) << "Mxf::Partition: item runs past the end of the file:" << item;
            return;
        }
        // The first match wins. Descriptors are recognised by a test on the key, the other sets by
        // one exact key, and an item that matches nothing is passed over.
        if (key.isVideoDescriptor())
            parseVideoEssenceDescriptor(item);
        else if (key.isAudioDescriptor())
            parseAudioEssenceDescriptor(item);
        else if (key.isDataDescriptor())
            parseDataEssenceDescriptor(item);
        else if (key == Key::materialPackage())
            parseMaterialPackage(item);
        else if (key == Key::sourcePackage())
            parseSourcePackage(item);
        else if (key == Key::essenceDescription())
            parseEssenceDescription(item);
        else if (key == Key::track())
            parseTrack(item);
        else if (key == Key::sequence())
            parseSequence(item);
        else if (key == Key::sourceClip())
            parseSourceClip(item);
        else if (key == Key::timecodeComponent())
            parseTimecodeComponent(item);
        else if (key == Key::essenceContainerData())
            parseEssenceContainerData(item);
        else if (key == Key::importCategory())
            parseImportSetting(item);
        else if (key == Key::primer())
            parsePrimer(item);
        else if (key == Key::indexTableSegment()) {
            // Overwritten by each segment, so it ends up at the last one. It is kept even when no
            // index is built and the segments are not decoded.
            m_indexSegmentPos = m_lastProcessedKeyPos;
            if (m_buildIndex)
                m_indexTableSegments.append(IndexTableSegment(item.valueAsLocalSet()));
        }
    }
}

Track *Partition::currentTrack() const
{
    if (m_currentPackage == nullptr)
        return nullptr;
    const QList<Track *> tracks = m_currentPackage->tracks();
    return tracks.isEmpty() ? nullptr : tracks.last();
}

// Looks only at the last track. If that one has no sequence yet the result is null, even when an
// earlier track has one.
Sequence *Partition::currentSequence() const
{
    const Track *track = currentTrack();
    if (track == nullptr)
        return nullptr;
    const QList<Sequence *> sequences = track->sequences();
    return sequences.isEmpty() ? nullptr : sequences.last();
}

// Clip wrapping puts the whole essence in one value, so its start and length are taken. Otherwise
// the start is the key of the first item and the length is left alone. With a key at 1000, 16 key
// bytes and 4 length bytes, the start is 1020 or 1000.
void Partition::parseEssenceDictionary(KeyValue item)
{
    if (m_wrapping == ClipWrapped) {
        m_essenceStart = item.valueOffset();
        m_essenceLength = item.valueLength();
    } else {
        m_essenceStart = item.keyOffset();
    }
}

// Uses the primer as read so far, so one that comes later in the file does not count for this
// descriptor. Without a current package the descriptor stays with the partition, and the later
// matching does not move it.
void Partition::parseVideoEssenceDescriptor(KeyValue item)
{
    auto *descriptor = new VideoEssenceDescriptor(m_primer, item.valueAsLocalSet());
    if (m_currentPackage != nullptr)
        m_currentPackage->addVideoDescriptor(descriptor);
    else
        m_unpackagedVideoDescriptors.append(descriptor);
}

void Partition::parseAudioEssenceDescriptor(KeyValue item)
{
    auto *descriptor = new AudioEssenceDescriptor(m_primer, item.valueAsLocalSet());
    if (m_currentPackage != nullptr)
        m_currentPackage->addAudioDescriptor(descriptor);
    else
        m_unpackagedAudioDescriptors.append(descriptor);
}

// Data descriptors are counted, not decoded.
void Partition::parseDataEssenceDescriptor(KeyValue)
{
    if (m_currentPackage != nullptr)
        m_currentPackage->addDataDescriptor();
    else
        ++m_unpackagedDataDescriptorCount;
}

void Partition::parseMaterialPackage(KeyValue item)
{
    // A second material package replaces the first, with all it holds.
    delete m_materialPackage;
    m_materialPackage = new Package(item.valueAsLocalSet());
    // Has to follow the deletion above, as the current package may have been the one just deleted.
    m_currentPackage = m_materialPackage;
    // A new package ends the hold a waiting sequence has on the components after it.
    m_lastSequenceWaits = false;
}

void Partition::parseSourcePackage(KeyValue item)
{
    auto *package = new Package(item.valueAsLocalSet());
    m_sourcePackages.append(package);
    m_currentPackage = package;
    m_lastSequenceWaits = false;
}

// The set is recognised, but nothing is taken from it.
void Partition::parseEssenceDescription(KeyValue) { }

// A track goes to the package that names its UUID, which need not be the current one. The material
// package is asked first, then the newest source package; a track that neither names is dropped.
void Partition::parseTrack(KeyValue item)
{
    if (m_currentPackage == nullptr) {
        qCWarning(lcLibrary) << "Mxf::Partition: track outside package";
        return;
    }
    auto *track = new Track(item.valueAsLocalSet());
    const QUuid uid = track->instanceUid();
    if (m_materialPackage != nullptr && m_materialPackage->trackRefs().contains(uid)) {
        m_materialPackage->addTrack(track);
    } else if (!m_sourcePackages.isEmpty() && m_sourcePackages.last()->trackRefs().contains(uid)) {
        m_sourcePackages.last()->addTrack(track);
    } else {
        delete track;
        return;
    }
    m_lastSequenceWaits = false;
}

// Tries the current track and otherwise puts the sequence on the waiting list, to be matched after
// the walk.
void Partition::parseSequence(KeyValue item)
{
    auto *sequence = new Sequence(item.valueAsLocalSet());
    // A track takes the sequence it names (or any, naming none): when two tracks come before
    // their sequences, the first one's sequence must not land on the second.
    Track *track = currentTrack();
    if (track != nullptr && (track->trackSequence().isNull() || track->trackSequence() == sequence->instanceUid())) {
        track->addSequence(sequence);
        m_lastSequenceWaits = false;
        return;
    }
    qCWarning(lcLibrary) << "Mxf::Partition: sequence outside track. Will attempt association";
    qCWarning(lcLibrary).noquote().nospace() << " - " << debugText(*sequence);
    m_outOfOrderSequences.append(sequence);
    // Components that follow most likely belong to this sequence. The flag makes them wait as
    // well; without it they would join the last sequence of the current track, which is a
    // different one.
    m_lastSequenceWaits = true;
}

// Tries the last sequence, then the last track as a clip without a sequence, and then the waiting
// list. While the latest sequence waits, the first two are skipped.
void Partition::parseSourceClip(KeyValue item)
{
    auto *clip = new SourceClip(item.valueAsLocalSet());
    if (!m_lastSequenceWaits) {
        if (Sequence *sequence = currentSequence()) {
            sequence->addSourceClip(clip);
            return;
        }
        if (Track *track = currentTrack()) {
            track->addUnsequencedSourceClip(clip);
            return;
        }
    }
    qCWarning(lcLibrary) << "Mxf::Partition: source clip outside track. Will attempt association" << *clip;
    m_outOfOrderSourceClips.append(clip);
}

// Unlike a source clip, a timecode component has no place directly on a track, so without a
// sequence it waits.
void Partition::parseTimecodeComponent(KeyValue item)
{
    auto *component = new TimecodeComponent(item.valueAsLocalSet());
    if (!m_lastSequenceWaits) {
        if (Sequence *sequence = currentSequence()) {
            sequence->setTimecodeComponent(component);
            return;
        }
    }
    qCWarning(lcLibrary) << "Mxf::Partition: timecode component outside sequence. Will attempt association";
    qCWarning(lcLibrary).noquote().nospace() << " - " << debugText(*component);
    m_outOfOrderTimecodeComponents.append(component);
}

void Partition::parseEssenceContainerData(KeyValue item)
{
    // essencePackage() looks for the source package with this UMID. A later set of this kind
    // overwrites it.
    m_linkedPackageUmid = item.valueAsLocalSet().valueAsUMID(TwoByteTag::essenceContainerDataLinkedPackageUID());
}

// Needs both the name and the value tag. An empty value is not stored, so it looks the same as a
// setting that is absent.
void Partition::parseImportSetting(KeyValue item)
{
    const LocalSet set = item.valueAsLocalSet();
    const QList<TwoByteTag> tags = set.tags();
    if (!tags.contains(TwoByteTag::importKey()) || !tags.contains(TwoByteTag::importValue()))
        return;
    const QString name = set.valueAsStringUtf16(TwoByteTag::importKey());
    const QString value = set.valueAsStringUtf16(TwoByteTag::importValue());
    if (!value.isEmpty())
        m_importSettings.insert(name, QVariant(value));
}

void Partition::parsePrimer(KeyValue item)
{
    m_primer = Primer::fromData(item);
}

// The material package chooses first, then the source packages in file order. A sequence or
// component that is taken leaves the waiting lists and is no longer offered to the next package.
void Partition::associateAnyOutOfOrderComponents()
{
    associatePackageWithComponents(m_materialPackage);
    for (Package *package : qAsConst(m_sourcePackages))
        associatePackageWithComponents(package);
}

void Partition::associatePackageWithComponents(Package *package)
{
    if (package == nullptr)
        return;

    // Waiting sequences first gather the waiting components they name, whichever package they
    // belong to, so they arrive at their track already filled.
    for (Sequence *sequence : qAsConst(m_outOfOrderSequences)) {
        if (!sequence->componentsInSequence().isEmpty())
            takeComponentsNamedBy(sequence, true);
    }

    const QList<Track *> tracks = package->tracks();
    if (!m_outOfOrderSequences.isEmpty()) {
        for (Track *track : tracks) {
            const QUuid reference = track->trackSequence();
            // Goes on after a match, so every waiting sequence with the named UUID joins the
            // track. erase() returns the next position, which is why only the other branch steps
            // forward.
            for (auto it = m_outOfOrderSequences.begin(); it != m_outOfOrderSequences.end();) {
                if ((*it)->instanceUid() == reference) {
                    track->addSequence(*it);
                    it = m_outOfOrderSequences.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // A component met before its track, whose sequence then found the track in order, is
    // still named by that sequence: it joins it rather than being lost.
    for (Track *track : tracks) {
        const QList<Sequence *> sequences = track->sequences();
        for (Sequence *sequence : sequences) {
            // With both lists empty there is nothing left for later sequences or tracks either, so
            // the whole method ends.
            if (m_outOfOrderSourceClips.isEmpty() && m_outOfOrderTimecodeComponents.isEmpty())
                return;
            takeComponentsNamedBy(sequence, false);
        }
    }
}

// Moves components from the waiting lists to the sequence, which is why they are erased without
// being deleted. Clips are added in the order they were met in the file, not in the order the
// sequence names them.
void Partition::takeComponentsNamedBy(Sequence *sequence, bool replaceTimecode)
{
    const QList<QUuid> references = sequence->componentsInSequence();
    const QSet<QUuid> named(references.cbegin(), references.cend());
    for (auto it = m_outOfOrderSourceClips.begin(); it != m_outOfOrderSourceClips.end();) {
        if (named.contains((*it)->instanceUid())) {
            sequence->addSourceClip(*it);
            it = m_outOfOrderSourceClips.erase(it);
        } else {
            ++it;
        }
    }
    // The last named component stays; one the sequence got in order is kept unless asked.
    if (!replaceTimecode && sequence->timecodeComponent() != nullptr)
        return;
    for (auto it = m_outOfOrderTimecodeComponents.begin(); it != m_outOfOrderTimecodeComponents.end();) {
        if (named.contains((*it)->instanceUid())) {
            sequence->setTimecodeComponent(*it);
            it = m_outOfOrderTimecodeComponents.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives the first source package with the linked UMID, or null when no valid UMID was read or no
// package carries it.
Package *Partition::essencePackage() const
{
    if (!m_linkedPackageUmid.isValid())
        return nullptr;
    for (Package *package : m_sourcePackages) {
        if (package->uid() == m_linkedPackageUmid)
            return package;
    }
    return nullptr;
}

// Answers only when it is unambiguous: exactly one source package besides the essence package.
// With two others, or none, the result is null.
Package *Partition::tapePackage() const
{
    const Package *essence = essencePackage();
    if (essence == nullptr)
        return nullptr;
    QList<Package *> others;
    for (Package *package : m_sourcePackages) {
        if (package != essence)
            others.append(package);
    }
    return others.size() == 1 ? others.first() : nullptr;
}

// Only warns when no index is being built and still returns the list, to which walk() adds
// segments only while m_buildIndex is set.
const QList<IndexTableSegment> &Partition::indexTableSegments() const
{
    if (!m_buildIndex)
        qCWarning(lcLibrary) << "Partition::indexTableSegments() called but we're not building an Index Table";
    return m_indexTableSegments;
}

// Complete and incomplete forms both count as closed, for header, body and footer alike. A null
// key counts as not closed.
bool Partition::isClosed() const
{
    const QList<Key> closed = {Key::closedCompleteHeader(), Key::closedIncompleteHeader(), Key::closedCompleteBody(),
        Key::closedIncompleteBody(), Key::closedCompleteFooter(), Key::closedIncompleteFooter()};
    return !m_partitionKey.isNull() && closed.contains(m_partitionKey);
}

} // namespace Mxf
