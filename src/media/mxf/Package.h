#pragma once

#include "media/mxf/IPackage.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/UMID.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace Mxf {

class AudioEssenceDescriptor;
class SourceClip;
class TimecodeComponent;
class Track;
class VideoEssenceDescriptor;

// A material or source package. It owns its tracks and descriptors.
class Package : public IPackage
{
public:
    explicit Package(LocalSet set);
    ~Package() override;
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // A package without a whole UMID.
    bool isNull() const { return !m_uid.isValid(); }

    UMID uid() const override { return m_uid; }
    QList<Track *> tracks() const override { return m_tracks; }
    virtual QList<QUuid> trackRefs() const { return m_trackRefs; }
    // The identity and the tracks, moved into a small object the caller owns, so they outlive
    // the header metadata; the package keeps the rest.
    virtual IPackage *compact();

    QString name() const { return m_name; }
    QDateTime creationDate() const { return m_creationDate; }
    QDateTime modifiedDate() const { return m_modifiedDate; }
    QList<VideoEssenceDescriptor *> videoDescriptors() const { return m_videoDescriptors; }
    QList<AudioEssenceDescriptor *> audioDescriptors() const { return m_audioDescriptors; }
    int dataDescriptorsCount() const { return m_dataDescriptorCount; }

    // The package takes ownership.
    void addTrack(Track *track);
    void addVideoDescriptor(VideoEssenceDescriptor *descriptor);
    void addAudioDescriptor(AudioEssenceDescriptor *descriptor);
    // Data descriptors are only counted.
    void addDataDescriptor();

    // The first answer of the tracks in the order added; null when none has one.
    TimecodeComponent *firstTimecodeComponent() const;
    SourceClip *firstSourceClip() const;

private:
    UMID m_uid;
    QString m_name;
    QDateTime m_creationDate;
    QDateTime m_modifiedDate;
    QList<QUuid> m_trackRefs;
    QList<Track *> m_tracks;
    QList<VideoEssenceDescriptor *> m_videoDescriptors;
    QList<AudioEssenceDescriptor *> m_audioDescriptors;
    int m_dataDescriptorCount = 0;
};

} // namespace Mxf
