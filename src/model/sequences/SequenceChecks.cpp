#include "LibraryLogging.h"
#include "model/sequences/SequenceImpl.h"
#include "model/sequences/SpaceStructures.h"
#include "records/assets/LocationData.h"
#include "records/assets/VideoEssenceData.h"

#include <QReadLocker>

#include <memory>
#include <mutex>

namespace Qorm {

namespace {

constexpr int UniversalStructure = 4;

std::mutex lookupMutex;
std::shared_ptr<SpaceStructureLookup> installedLookup;

bool isMxf(const Util::FileType &type)
{
    return type == Util::FileType::mxf() || type == Util::FileType::mxfop1a() || type == Util::FileType::mxfopatom();
}

bool isMov(const Util::FileType &type)
{
    return type == Util::FileType::mov();
}

} // namespace

void installSpaceStructureLookup(SpaceStructureLookup lookup)
{
    std::lock_guard<std::mutex> locker(lookupMutex);
    installedLookup = lookup ? std::make_shared<SpaceStructureLookup>(std::move(lookup)) : nullptr;
}

int spaceStructureType(const QUuid &space)
{
    std::shared_ptr<SpaceStructureLookup> lookup;
    {
        std::lock_guard<std::mutex> locker(lookupMutex);
        lookup = installedLookup;
    }
    return lookup ? (*lookup)(space) : -1;
}

bool inUniversalSpace(ClipPtr clip)
{
    if (!clip)
        return false;
    const QList<LocationData> locations = clip->primaryFileLocationData().mediaSpaceLocations();
    return !locations.isEmpty() && spaceStructureType(locations.first().mediaSpaceUUID()) == UniversalStructure;
}

bool Sequence::canAddEntry(ClipPtr clip, bool allowMixedContainers, QString &reason) const
{
    if (!clip)
        return false;
    if (sequenceType() != SEQUENCE_DATABASE)
        return true;
    if (isValid() && isReadOnly()) {
        reason = tr("Sequence is Read Only");
        return false;
    }
    if (!isValid())
        return true;

    QReadLocker locker(&m_impl->entryLock);
    if (m_impl->entries.isEmpty())
        return true;
    const SequenceEntry &first = m_impl->entries.constFirst();
    const ClipPtr firstClip = first.clip();
    const Media::FrameRate firstRate = firstClip ? firstClip->videoEssenceData().frameRate() : Media::FrameRate();
    if (!(firstRate == clip->videoEssenceData().frameRate()) && !first.isNonClipEntry()) {
        reason = tr("Clip framerate does not match rest of sequence");
        return false;
    }
    const Util::FileType type = clip->fileType();
    if (firstClip && type == firstClip->fileType())
        return true;
    const bool newMxf = isMxf(type);
    const bool newMov = isMov(type);
    if ((!newMxf && !newMov) || allowMixedContainers)
        return true;

    const bool newUniversal = inUniversalSpace(clip);
    bool movOk = newMov || newUniversal;
    bool mxfOk = newMxf || newUniversal;
    for (const SequenceEntry &entry : qAsConst(m_impl->entries)) {
        const ClipPtr held = entry.clip();
        const Util::FileType heldType = held ? held->fileType() : Util::FileType();
        // The universal-space test is a database look-up: asked only when needed.
        bool universalKnown = false;
        bool universal = false;
        const auto heldUniversal = [&] {
            if (!universalKnown) {
                universal = inUniversalSpace(held);
                universalKnown = true;
            }
            return universal;
        };
        const bool movNext = isMov(heldType) ? movOk : movOk && heldUniversal();
        const bool mxfNext = isMxf(heldType) ? mxfOk : mxfOk && heldUniversal();
        if (!movNext && !mxfNext) {
            if (entry.isNonClipEntry())
                continue;
            reason = tr("Clip container is not compatible with other clips in the sequence.");
            return false;
        }
        movOk = movNext;
        mxfOk = mxfNext;
    }
    return true;
}

bool Sequence::frameRatesMatch(QList<Media::FrameRate> *rates) const
{
    QList<Media::FrameRate> found;
    QSet<QString> seen;
    // A const list: looping over the returned one would detach it from the live list.
    const QList<SequenceEntry> list = entries();
    for (const SequenceEntry &entry : list) {
        if (entry.isNonClipEntry() || !entry.clip())
            continue;
        const Media::FrameRate rate = entry.clip()->videoEssenceData().frameRate();
        if (!seen.contains(rate.toRationalString())) {
            seen.insert(rate.toRationalString());
            found << rate;
        }
    }
    if (rates)
        *rates = found;
    return found.size() == 1;
}

bool Sequence::fileTypesAreConsistent(QSet<Qorm::Wrapper> *wrappers) const
{
    QSet<Qorm::Wrapper> found;
    const QList<SequenceEntry> list = entries();
    for (const SequenceEntry &entry : list) {
        if (entry.isNonClipEntry() || !entry.clip())
            continue;
        found.insert(entry.clip()->wrapper());
    }
    if (wrappers)
        *wrappers = found;
    return found.size() == 1;
}

bool Sequence::allFilesAreOnline(QStringList *offline) const
{
    QStringList names;
    const QList<SequenceEntry> list = entries();
    for (const SequenceEntry &entry : list) {
        const bool nonClip = entry.isNonClipEntry();
        if (!entry.isValid() && !nonClip)
            return false;
        if (nonClip || entry.clip()->isPeriodOnline(entry.period()))
            continue;
        names << entry.clip()->clipName(Clip::UseFileName);
    }
    if (offline)
        *offline = names;
    return names.isEmpty();
}

int Sequence::status() const
{
    // Online (1) and proxy present (8).
    return allFilesAreOnline() ? 9 : 0;
}

} // namespace Qorm
