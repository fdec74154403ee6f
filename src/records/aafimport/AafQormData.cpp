/*
 * Holds clips, subclips, markers and sequences as one tree and turns it into JSON maps and back.
 * The model owns its clips, markers, sequences and top-level subclips and deletes them; a subclip
 * merely points at a clip, which JSON names by its sourceMobId. Reading goes from the model down,
 * each record filling itself from its own map, and finds those clips through findClip. Subclips
 * inside sequences that still have no clip take one from the top-level subclips with the same
 * clipRef in resolveRefs, so that call belongs after both have been filled.
 */
#include "records/aafimport/AafQormData.h"

#include "LibraryLogging.h"

#include <QHash>
#include <qalgorithms.h>

#include <algorithm>

namespace AafImport {

namespace {

// Each key on its own: an absent key leaves the field as it was.
template<typename Field, typename Convert>
void readKey(const QVariantMap &json, const char *key, Field &field, Convert convert)
{
    // A key that is present with a null value still goes through convert, so a null text empties
    // the field instead of keeping it.
    const auto it = json.constFind(QLatin1String(key));
    if (it != json.cend())
        field = convert(it.value());
}

qint64 toInteger(const QVariant &value)
{
    return value.toLongLong(); // AAF positions and lengths pass 2^31 in long media
}

QString toText(const QVariant &value)
{
    return value.toString();
}

QVariantMap toObject(const QVariant &value)
{
    return value.toMap();
}

// The order of the list is kept, and appendEach restores it on reading.
template<typename Record>
QVariantList arrayOf(const QList<Record *> &records)
{
    QVariantList array;
    array.reserve(records.size());
    for (const Record *record : records)
        array.append(record->toJSON());
    return array;
}

// Appends a new record per element of the array under the key, each read by fill.
template<typename Record, typename Fill>
void appendEach(const QVariantMap &json, const char *key, QList<Record *> &records, Fill fill)
{
    // Records already in the list stay, so reading twice into one object adds the elements a
    // second time. A value that cannot be read as a list counts as an empty one.
    const auto it = json.constFind(QLatin1String(key));
    if (it == json.cend())
        return;
    for (const QVariant &element : it.value().toList()) {
        auto *record = new Record;
        // An element that is no object gives an empty map, so its record is still appended, with
        // its fields as constructed.
        fill(*record, element.toMap());
        records.append(record);
    }
}

} // namespace

bool AafQormData::AafQormTrack::operator==(const AafQormTrack &other) const
{
    return length == other.length && editRate == other.editRate && locators == other.locators && slotId == other.slotId;
}

QVariantMap AafQormData::AafQormTrack::toJSON() const
{
    // The rate goes out as two decimal strings, numerator first: 25/1 becomes "25", "1".
    return {{QStringLiteral("length"), length},
        {QStringLiteral("editrate"),
            QStringList {QString::number(editRate.numerator()), QString::number(editRate.denominator())}},
        {QStringLiteral("slotid"), slotId}, {QStringLiteral("locators"), locators}};
}

bool AafQormData::AafQormTrack::fromJSON(const QVariantMap &json)
{
    readKey(json, "length", length, toInteger);
    readKey(json, "slotid", slotId, [](const QVariant &value) { return quint32(value.toInt()); });
    const auto rate = json.constFind(QStringLiteral("editrate"));
    if (rate != json.cend()) {
        // Exactly two terms are needed. A term that is no whole number reads as 0, so "25" with
        // "x" gives 25 over 0 and is refused, while "0" with "0" passes the test below.
        const QStringList terms = rate.value().toStringList();
        const qint64 numerator = terms.size() == 2 ? terms.at(0).toInt() : 0;
        const qint64 denominator = terms.size() == 2 ? terms.at(1).toInt() : 0;
        // A non-zero count over a zero denominator is no rate: kept as it was.
        if (terms.size() != 2 || (numerator != 0 && denominator == 0))
            qCWarning(lcLibrary) << "Problem serialising AafQormTrack";
        else
            editRate = Rational::make64(numerator, denominator);
    }
    readKey(json, "locators", locators, [](const QVariant &value) { return value.toStringList(); });
    return true;
}

AafQormData::AafQormClip::~AafQormClip()
{
    // The clip owns its tracks, so a track pointer must not be put into two clips.
    qDeleteAll(tracks);
}

QVariantMap AafQormData::AafQormClip::toJSON() const
{
    QVariantMap metadataJson;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        metadataJson.insert(it.key(), it.value());
    QVariantMap json {{QStringLiteral("mobid"), mobId}, {QStringLiteral("sourcemobid"), sourceMobId},
        {QStringLiteral("name"), name}, {QStringLiteral("tracks"), arrayOf(tracks)},
        {QStringLiteral("metadata"), metadataJson}};
    if (!comments.isEmpty())
        json.insert(QStringLiteral("comments"), comments);
    return json;
}

bool AafQormData::AafQormClip::fromJSON(const QVariantMap &json)
{
    readKey(json, "mobid", mobId, toText);
    readKey(json, "sourcemobid", sourceMobId, toText);
    readKey(json, "name", name, toText);
    appendEach(
        json, "tracks", tracks, [](AafQormTrack &track, const QVariantMap &element) { track.fromJSON(element); });
    // Merged key by key: entries the JSON does not name stay, and those it names are overwritten
    // with their text form. The comments below are replaced as a whole.
    const QVariantMap values = json.value(QStringLiteral("metadata")).toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        metadata.insert(it.key(), it.value().toString());
    readKey(json, "comments", comments, toObject);
    return true;
}

// Name, clipRef and refCount play no part. A missing clip on either side matches whatever the
// other has, so two subclips with different clips can both equal a third one that has none, if
// start and length agree.
bool AafQormData::AafQormSubClip::operator==(const AafQormSubClip &other) const
{
    if (startTime != other.startTime || length != other.length)
        return false;
    return !clip || !other.clip || clip->mobId == other.clip->mobId;
}

QVariantMap AafQormData::AafQormSubClip::toJSON() const
{
    QVariantMap json {{QStringLiteral("starttime"), startTime}, {QStringLiteral("length"), length},
        {QStringLiteral("clipRef"), clipRef}, {QStringLiteral("name"), name}, {QStringLiteral("refcount"), refCount}};
    // This must be the sourceMobId and not the mobId, because findClip searches by it on reading.
    // Without a clip the key is left out, and clipRef remains as the link that resolveRefs
    // follows.
    if (clip)
        json.insert(QStringLiteral("clip"), clip->sourceMobId);
    if (!comments.isEmpty())
        json.insert(QStringLiteral("comments"), comments);
    return json;
}

bool AafQormData::AafQormSubClip::fromJSON(const QVariantMap &json, const AafQormData *model)
{
    readKey(json, "starttime", startTime, toInteger);
    readKey(json, "length", length, toInteger);
    // An id that no clip of the model has gives null, which leaves the subclip to resolveRefs.
    readKey(json, "clip", clip, [model](const QVariant &value) { return model->findClip(value.toString()); });
    readKey(json, "clipRef", clipRef, toText);
    readKey(json, "name", name, toText);
    readKey(json, "refcount", refCount, [](const QVariant &value) { return value.toInt(); });
    readKey(json, "comments", comments, toObject);
    return true;
}

bool AafQormData::AafQormMarker::operator==(const AafQormMarker &other) const
{
    return user == other.user && comment == other.comment && position == other.position && color == other.color;
}

QVariantMap AafQormData::AafQormMarker::toJSON() const
{
    // An empty user and an invalid colour are written as null, so both keys are there in every
    // marker; reading turns them back into an empty text and an invalid colour.
    QVariantMap json {{QStringLiteral("user"), user.isEmpty() ? QVariant() : QVariant(user)},
        {QStringLiteral("comment"), comment}, {QStringLiteral("position"), position},
        {QStringLiteral("color"), color.isValid() ? QVariant(color.name()) : QVariant()}};
    if (!name.isEmpty())
        json.insert(QStringLiteral("name"), name);
    return json;
}

bool AafQormData::AafQormMarker::fromJSON(const QVariantMap &json)
{
    readKey(json, "user", user, toText);
    readKey(json, "name", name, toText);
    readKey(json, "comment", comment, toText);
    readKey(json, "position", position, toInteger);
    // Unlike the other fields, the colour does not survive an absent key: it is cleared first, and
    // stays invalid when the name is missing or unknown.
    color = QColor();
    const QString colorName = json.value(QStringLiteral("color")).toString();
    // Checked first: QColor warns about every name it does not know.
    if (!colorName.isEmpty() && QColor::isValidColor(colorName))
        color = QColor(colorName);
    return true;
}

AafQormData::AafSeqComponent::~AafSeqComponent()
{
    qDeleteAll(clips);
}

// The test runs one way: each subclip of the other component needs an equal one here, in any
// order, while further ones here do not count. A component holding A and B thus equals one holding
// only A, but not the reverse, and an empty one is matched by all.
bool AafQormData::AafSeqComponent::isEqual(const AafSeqComponent *other) const
{
    for (const AafQormSubClip *wanted : other->clips) {
        const bool found = std::any_of(
            clips.cbegin(), clips.cend(), [wanted](const AafQormSubClip *held) { return *held == *wanted; });
        if (!found)
            return false;
    }
    return true;
}

QVariantMap AafQormData::AafSeqComponent::toJSON() const
{
    return {{QStringLiteral("clips"), arrayOf(clips)}};
}

bool AafQormData::AafSeqComponent::fromJSON(const QVariantMap &json, const AafQormData *model)
{
    appendEach(json, "clips", clips,
        [model](AafQormSubClip &subClip, const QVariantMap &element) { subClip.fromJSON(element, model); });
    return true;
}

AafQormData::AafSeqComponents::~AafSeqComponents()
{
    qDeleteAll(components);
}

bool AafQormData::AafSeqComponents::hasSeq(const AafSeqComponent *component) const
{
    // The held component is the one asked, so a match means that it covers the subclips of the
    // given one.
    return std::any_of(components.cbegin(), components.cend(),
        [component](const AafSeqComponent *held) { return held->isEqual(component); });
}

QVariantMap AafQormData::AafSeqComponents::toJSON() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("sequencecomponents"), arrayOf(components)}};
}

bool AafQormData::AafSeqComponents::fromJSON(const QVariantMap &json, const AafQormData *model)
{
    readKey(json, "name", name, toText);
    appendEach(json, "sequencecomponents", components,
        [model](AafSeqComponent &component, const QVariantMap &element) { component.fromJSON(element, model); });
    return true;
}

AafQormData::~AafQormData()
{
    // Markers are kept as one list of pointers per key, so each list is deleted on its own.
    for (const QList<AafQormMarker *> &list : qAsConst(markers))
        qDeleteAll(list);
    markers.clear();
    // The clips go before the subclips that point at them, so nothing that runs while a subclip is
    // destroyed may follow its clip pointer.
    qDeleteAll(clips);
    qDeleteAll(sequences);
    sequences.clear();
    qDeleteAll(subClips);
}

bool AafQormData::fromJSON(const QVariantMap &json)
{
    readKey(json, "editrate", editRate,
        [](const QVariant &value) { return Media::FrameRate::fromRationalString(value.toString()); });
    // Clips come first, since the subclips read below, in sequences and at the top level, look
    // theirs up in this list.
    appendEach(json, "clips", clips, [](AafQormClip &clip, const QVariantMap &element) { clip.fromJSON(element); });

    const QVariantMap markerLists = json.value(QStringLiteral("markers")).toMap();
    for (auto it = markerLists.cbegin(); it != markerLists.cend(); ++it) {
        QList<AafQormMarker *> list;
        for (const QVariant &element : it.value().toList()) {
            auto *marker = new AafQormMarker;
            marker->fromJSON(element.toMap());
            list.append(marker);
        }
        // A key read again replaces its markers, so the old ones are deleted before their list is
        // overwritten. For a new key the list is empty and nothing happens.
        qDeleteAll(markers.value(it.key()));
        markers.insert(it.key(), list);
    }

    const QVariantMap sequenceObjects = json.value(QStringLiteral("sequences")).toMap();
    for (auto it = sequenceObjects.cbegin(); it != sequenceObjects.cend(); ++it) {
        auto *sequence = new AafSeqComponents;
        sequence->fromJSON(it.value().toMap(), this);
        // As with markers, the sequence already under this key gives way to the new one; for a new
        // key this deletes null, which does nothing.
        delete sequences.value(it.key());
        sequences.insert(it.key(), sequence);
    }

    // These are appended directly and not through addSubClip, so equal subclips in the JSON all
    // stay.
    appendEach(json, "subclips", subClips,
        [this](AafQormSubClip &subClip, const QVariantMap &element) { subClip.fromJSON(element, this); });
    return true;
}

QVariantMap AafQormData::toJSON() const
{
    QVariantMap markerLists;
    for (auto it = markers.cbegin(); it != markers.cend(); ++it)
        markerLists.insert(it.key(), arrayOf(it.value()));
    QVariantMap sequenceObjects;
    for (auto it = sequences.cbegin(); it != sequences.cend(); ++it)
        sequenceObjects.insert(it.key(), it.value()->toJSON());
    return {{QStringLiteral("editrate"), editRate.toRationalString()}, {QStringLiteral("clips"), arrayOf(clips)},
        {QStringLiteral("markers"), markerLists}, {QStringLiteral("sequences"), sequenceObjects},
        {QStringLiteral("subclips"), arrayOf(subClips)}};
}

// Goes through the list in order and returns the first match, or null. The clip stays owned by the
// model.
AafQormData::AafQormClip *AafQormData::findClip(const QString &sourceMobId) const
{
    for (AafQormClip *clip : clips) {
        if (clip->sourceMobId == sourceMobId)
            return clip;
    }
    return nullptr;
}

// Returns the sequence under the key, making it when there is none. For a key already present the
// given name is ignored and the old one stays. The model owns the result, so callers must not
// delete it.
AafQormData::AafSeqComponents *AafQormData::createSequence(const QString &key, const QString &name)
{
    if (AafSeqComponents *present = sequences.value(key))
        return present;
    qCDebug(lcLibrary).noquote() << "  new sequence for" << key << name;
    auto *sequence = new AafSeqComponents;
    sequence->name = name;
    sequences.insert(key, sequence);
    return sequence;
}

// Takes ownership of the clip and does not look for duplicates.
void AafQormData::appendClip(AafQormClip *clip)
{
    clips.append(clip);
}

void AafQormData::appendMarker(const QString &key, AafQormMarker *marker)
{
    // The first marker of a key creates its list. The model owns the marker from here on.
    markers[key].append(marker);
}

// Takes ownership only when it returns true. On false an equal subclip was already held and the
// given one is not stored, so it remains the caller's to delete.
bool AafQormData::addSubClip(AafQormSubClip *subClip)
{
    for (AafQormSubClip *present : qAsConst(subClips)) {
        if (*present == *subClip) {
            // The duplicate may still bring the reference that the held one lacks, and resolveRefs
            // needs it for the lookup. A reference already there is not replaced.
            if (present->clipRef.isEmpty() && !subClip->clipRef.isEmpty())
                present->clipRef = subClip->clipRef;
            return false;
        }
    }
    subClips.append(subClip);
    return true;
}

void AafQormData::resolveRefs()
{
    // The top-level subclips by reference, each list in their order, made once: a reading of
    // thousands of subclips compared pair by pair takes minutes.
    QHash<QString, QList<const AafQormSubClip *>> byRef;
    for (const AafQormSubClip *top : qAsConst(subClips))
        byRef[top->clipRef].append(top);
    for (auto sequence = sequences.cbegin(); sequence != sequences.cend(); ++sequence) {
        int unresolvedCount = 0;
        int resolvedCount = 0;
        for (const AafSeqComponent *component : sequence.value()->components) {
            for (AafQormSubClip *unresolved : component->clips) {
                // Subclips that have a clip are left alone, so a second call does not change those
                // resolved by the first.
                if (unresolved->clip)
                    continue;
                ++unresolvedCount;
                const auto matches = byRef.constFind(unresolved->clipRef);
                if (matches == byRef.cend())
                    continue;
                // Every match is applied in turn: clip and name end up as those of the last one,
                // start and length as the largest seen. Start 0 and length 50, matched by 10 and
                // 40 and then by 5 and 80, ends as start 10 and length 80, with refCount raised by
                // 2.
                for (const AafQormSubClip *top : matches.value()) {
                    ++unresolved->refCount;
                    unresolved->clip = top->clip;
                    unresolved->name = top->name;
                    unresolved->startTime = qMax(unresolved->startTime, top->startTime);
                    unresolved->length = qMax(unresolved->length, top->length);
                }
                // A matching top-level subclip may itself have no clip, so finding a match is not
                // enough to count as resolved.
                if (unresolved->clip)
                    ++resolvedCount;
            }
        }
        if (unresolvedCount > 0)
            qCDebug(lcLibrary).noquote() << QStringLiteral("resolve %1: %2 of %3 subclips without a clip resolved")
                                                .arg(sequence.key())
                                                .arg(resolvedCount)
                                                .arg(unresolvedCount);
    }
}

} // namespace AafImport
