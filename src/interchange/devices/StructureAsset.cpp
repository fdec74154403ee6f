/*
 * Gives card files an identity and flattens each kind of asset into the list of files it consists
 * of. A location is the pair of structure and path, and equality, order and hash all use exactly
 * that pair. The allLocations methods return the video or images before the audio that belongs to
 * them.
 */
#include "interchange/devices/StructureAsset.h"

#include "interchange/devices/Structure.h"

#include <QHash>

StructureLocation::StructureLocation(QExplicitlySharedDataPointer<Structure> structure, const QString &path)
    : m_structure(std::move(structure))
    , m_path(path)
{
}

// The copying members and the destructor are defined here because the header only forward-declares
// Structure, and handling its reference count needs the complete type.
StructureLocation::~StructureLocation() = default;
StructureLocation::StructureLocation(const StructureLocation &other) = default;
StructureLocation &StructureLocation::operator=(const StructureLocation &other) = default;

QExplicitlySharedDataPointer<Structure> StructureLocation::structure() const
{
    return m_structure;
}

bool StructureLocation::operator==(const StructureLocation &other) const
{
    return m_structure.data() == other.m_structure.data() && m_path == other.m_path;
}

bool StructureLocation::operator<(const StructureLocation &other) const
{
    // Compares the addresses as integers, since the language leaves the order of unrelated
    // pointers unspecified. Locations of one structure stay together, but the order of the
    // structures can differ from run to run.
    const quintptr mine = quintptr(m_structure.data());
    const quintptr theirs = quintptr(other.m_structure.data());
    if (mine != theirs)
        return mine < theirs;
    return m_path < other.m_path;
}

uint qHash(const StructureLocation &location)
{
    const quint64 address = quint64(quintptr(location.structure().data()));
    // The shift folds the upper half of a 64-bit address into the 32-bit result: bit 32 ends up in
    // bit 1. A null structure contributes nothing, which leaves the hash of the path.
    return qHash(location.absolutePath(), 0) ^ uint(address ^ (address >> 31));
}

StructureAsset::~StructureAsset() = default;

SingleFileStructureAsset::SingleFileStructureAsset(const StructureLocation &location)
    : m_location(location)
{
}

QList<StructureLocation> SingleFileStructureAsset::allLocations() const
{
    return {m_location};
}

SingleClipStructureAsset::SingleClipStructureAsset(
    const StructureLocation &video, const QList<StructureLocation> &audios, const Util::FileType &containerType)
    : m_video(video)
    , m_audios(audios)
    , m_containerType(containerType)
{
}

QList<StructureLocation> SingleClipStructureAsset::allLocations() const
{
    return QList<StructureLocation> {m_video} + m_audios;
}

SpannedClipStructureAsset::SpannedClipStructureAsset(const QList<StructureAssetPtr> &clips,
    const QList<StructureLocation> &wholeDurationAudios, const Util::FileType &containerType)
    : m_clips(clips)
    , m_wholeDurationAudios(wholeDurationAudios)
    , m_containerType(containerType)
{
}

QList<StructureLocation> SpannedClipStructureAsset::allLocations() const
{
    QList<StructureLocation> locations;
    // Two clips with one audio file each and one whole-duration audio give video 1, audio 1, video
    // 2, audio 2, whole audio. The clips must not contain null pointers.
    for (const StructureAssetPtr &clip : m_clips)
        locations += clip->allLocations();
    return locations + m_wholeDurationAudios;
}

ImageSequenceStructureAsset::ImageSequenceStructureAsset(
    const QList<StructureLocation> &images, const QList<StructureLocation> &audio, const Util::FileType &containerType)
    : m_images(images)
    , m_audio(audio)
    , m_containerType(containerType)
{
}

QList<StructureLocation> ImageSequenceStructureAsset::allLocations() const
{
    return m_images + m_audio;
}
