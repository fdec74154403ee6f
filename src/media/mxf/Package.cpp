/*
 * Holds a package's metadata and owns the tracks and descriptors added to it. The constructor
 * takes the plain values and the track references from the local set; the objects themselves
 * arrive later through the add methods. compact() hands the tracks to a PackageLite, which deletes
 * them from then on.
 */
#include "media/mxf/Package.h"

#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/Track.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include <limits>

namespace Mxf {

namespace {

// A package's identity and tracks, kept after the header metadata is released.
class PackageLite : public IPackage
{
public:
    PackageLite(const UMID &uid, const QList<Track *> &tracks)
        : m_uid(uid)
        , m_tracks(tracks)
    {
    }
    ~PackageLite() override { qDeleteAll(m_tracks); }
    // A copy would delete the same tracks a second time.
    PackageLite(const PackageLite &) = delete;
    PackageLite &operator=(const PackageLite &) = delete;

    UMID uid() const override { return m_uid; }
    QList<Track *> tracks() const override { return m_tracks; }

private:
    UMID m_uid;
    QList<Track *> m_tracks;
};

} // namespace

// The values are decoded here and the set is not kept.
Package::Package(LocalSet set)
    : m_uid(set.valueAsUMID(TwoByteTag::packageId()))
    , m_name(set.valueAsStringUtf16(TwoByteTag::packageName()))
    , m_creationDate(set.valueAsTimestamp(TwoByteTag::packageCreationDate()))
    , m_modifiedDate(set.valueAsTimestamp(TwoByteTag::packageModifiedDate()))
    , m_trackRefs(set.valueAsUuidArray(TwoByteTag::trackRefs()))
{
}

Package::~Package()
{
    qDeleteAll(m_audioDescriptors);
    qDeleteAll(m_videoDescriptors);
    qDeleteAll(m_tracks);
}

IPackage *Package::compact()
{
    // uid() is virtual, so a subclass's override decides the identity passed on.
    auto *lite = new PackageLite(uid(), m_tracks);
    // Without this both destructors would delete the same tracks. Afterwards
    // firstTimecodeComponent() and firstSourceClip() find nothing, so ask them before compacting;
    // a second call gives a package with no tracks.
    m_tracks.clear();
    return lite;
}

void Package::addTrack(Track *track)
{
    // Stored unchecked: the searches below call through every track, so it must not be null.
    m_tracks.append(track);
}

void Package::addVideoDescriptor(VideoEssenceDescriptor *descriptor)
{
    m_videoDescriptors.append(descriptor);
}

void Package::addAudioDescriptor(AudioEssenceDescriptor *descriptor)
{
    m_audioDescriptors.append(descriptor);
}

void Package::addDataDescriptor()
{
    // A file cannot hold more sets than this, but the count must never wrap.
    if (m_dataDescriptorCount < std::numeric_limits<int>::max())
        ++m_dataDescriptorCount;
}

TimecodeComponent *Package::firstTimecodeComponent() const
{
    for (const Track *track : m_tracks) {
        if (TimecodeComponent *component = track->firstTimecodeComponent())
            return component;
    }
    return nullptr;
}

SourceClip *Package::firstSourceClip() const
{
    for (const Track *track : m_tracks) {
        if (SourceClip *clip = track->firstSourceClip())
            return clip;
    }
    return nullptr;
}

} // namespace Mxf
