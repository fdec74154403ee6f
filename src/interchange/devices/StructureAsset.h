#pragma once

#include "util/filetypes/FileType.h"

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QSharedPointer>
#include <QString>

class Structure;

// One file of a camera card, named with the structure that walked it.
class StructureLocation
{
public:
    StructureLocation() = default;
    StructureLocation(QExplicitlySharedDataPointer<Structure> structure, const QString &path);
    virtual ~StructureLocation();
    StructureLocation(const StructureLocation &other);
    StructureLocation &operator=(const StructureLocation &other);

    bool isNull() const { return !m_structure; }
    QExplicitlySharedDataPointer<Structure> structure() const;
    // The path as it was given.
    QString absolutePath() const { return m_path; }
    QFileInfo fileInfo() const { return QFileInfo(m_path); }

    // Same structure object and the same path text; the file system is never asked.
    bool operator==(const StructureLocation &other) const;
    bool operator!=(const StructureLocation &other) const { return !(*this == other); }
    bool operator<(const StructureLocation &other) const;

private:
    QExplicitlySharedDataPointer<Structure> m_structure;
    QString m_path;
};

uint qHash(const StructureLocation &location);

// What a card structure lists as one thing of the browser. Handed out as shared pointers and
// told apart by dynamic type; never changed after construction.
class StructureAsset
{
public:
    virtual ~StructureAsset();
    virtual QList<StructureLocation> allLocations() const = 0;
};

using StructureAssetPtr = QSharedPointer<StructureAsset>;

class SingleFileStructureAsset : public StructureAsset
{
public:
    explicit SingleFileStructureAsset(const StructureLocation &location);
    StructureLocation location() const { return m_location; }
    QList<StructureLocation> allLocations() const override;

private:
    StructureLocation m_location;
};

// A clip of one video file and its separate audio files.
class SingleClipStructureAsset : public StructureAsset
{
public:
    SingleClipStructureAsset(
        const StructureLocation &video, const QList<StructureLocation> &audios, const Util::FileType &containerType);
    StructureLocation video() const { return m_video; }
    QList<StructureLocation> audios() const { return m_audios; }
    Util::FileType containerType() const { return m_containerType; }
    QList<StructureLocation> allLocations() const override;

private:
    StructureLocation m_video;
    QList<StructureLocation> m_audios;
    Util::FileType m_containerType;
};

// A clip the card recorded in parts; the parts are single-clip assets in card order.
class SpannedClipStructureAsset : public StructureAsset
{
public:
    SpannedClipStructureAsset(const QList<StructureAssetPtr> &clips,
        const QList<StructureLocation> &wholeDurationAudios, const Util::FileType &containerType);
    QList<StructureAssetPtr> clips() const { return m_clips; }
    QList<StructureLocation> wholeDurationAudios() const { return m_wholeDurationAudios; }
    Util::FileType containerType() const { return m_containerType; }
    QList<StructureLocation> allLocations() const override;

private:
    QList<StructureAssetPtr> m_clips;
    QList<StructureLocation> m_wholeDurationAudios;
    Util::FileType m_containerType;
};

class ImageSequenceStructureAsset : public StructureAsset
{
public:
    ImageSequenceStructureAsset(const QList<StructureLocation> &images, const QList<StructureLocation> &audio,
        const Util::FileType &containerType);
    QList<StructureLocation> images() const { return m_images; }
    QList<StructureLocation> audio() const { return m_audio; }
    Util::FileType containerType() const { return m_containerType; }
    QList<StructureLocation> allLocations() const override;

private:
    QList<StructureLocation> m_images;
    QList<StructureLocation> m_audio;
    Util::FileType m_containerType;
};
