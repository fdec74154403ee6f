#pragma once

#include "media/core/FrameRate.h"
#include "util/core/Rational.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace AafImport {

// The metadata service's reading of an AAF file: its edit rate, clips with their tracks,
// top-level subclips, sequences of components (each a list of subclips) and marker lists.
// The client never parses AAF itself; it fills this model from the service's JSON reply
// and the import reads it. The model owns every record it holds (a clip its tracks, a
// sequence its components, a component its subclips); a subclip's clip only points into
// the model's clips, and pointers handed out stay valid as long as the model.
//
// Reading never rejects its input: an absent key leaves its field as it was, a value of
// another type gives the conversion's empty result. Integers are read as 32-bit values.
class AafQormData
{
public:
    struct AafQormTrack
    {
        qint64 length = 0; // in units of the track's own edit rate
        Rational editRate;
        QStringList locators;
        quint32 slotId = 0;

        bool operator==(const AafQormTrack &other) const;
        bool operator!=(const AafQormTrack &other) const { return !(*this == other); }
        QVariantMap toJSON() const;
        // An "editrate" that is not a pair of numbers warns and keeps the rate.
        bool fromJSON(const QVariantMap &json);
    };

    struct AafQormClip
    {
        AafQormClip() = default;
        ~AafQormClip();
        AafQormClip(const AafQormClip &) = delete;
        AafQormClip &operator=(const AafQormClip &) = delete;

        QString mobId;
        QMap<QString, QString> metadata;
        QString sourceMobId; // what subclips and marker lists name the clip by
        QList<AafQormTrack *> tracks; // owned
        QString name;
        QVariantMap comments;

        QVariantMap toJSON() const;
        // Tracks are appended; metadata entries are added over the present ones.
        bool fromJSON(const QVariantMap &json);
    };

    struct AafQormSubClip
    {
        AafQormSubClip() = default;

        qint64 startTime = 0; // in units of the model's edit rate
        qint64 length = 0;
        AafQormClip *clip = nullptr; // not owned: a clip of the same model
        QString clipRef;
        qint32 refCount = 0;
        QString name;
        QVariantMap comments;

        // Same extent and, when both have a clip, clips of the same mob id.
        bool operator==(const AafQormSubClip &other) const;
        bool operator!=(const AafQormSubClip &other) const { return !(*this == other); }
        QVariantMap toJSON() const;
        // The model finds the clip that "clip" names.
        bool fromJSON(const QVariantMap &json, const AafQormData *model);
    };

    struct AafQormMarker
    {
        QString user;
        QString name;
        QString comment;
        qint64 position = 0; // in units of the model's edit rate
        QColor color; // invalid: a marker without colour

        // The name is not compared.
        bool operator==(const AafQormMarker &other) const;
        bool operator!=(const AafQormMarker &other) const { return !(*this == other); }
        QVariantMap toJSON() const;
        bool fromJSON(const QVariantMap &json);
    };

    class AafSeqComponent
    {
    public:
        AafSeqComponent() = default;
        ~AafSeqComponent();
        AafSeqComponent(const AafSeqComponent &) = delete;
        AafSeqComponent &operator=(const AafSeqComponent &) = delete;

        QList<AafQormSubClip *> clips; // owned

        // Whether every subclip of the other has an equal one here (a containment test, not
        // symmetric: a component without subclips is equal to every component).
        bool isEqual(const AafSeqComponent *other) const;
        QVariantMap toJSON() const;
        bool fromJSON(const QVariantMap &json, const AafQormData *model);
    };

    class AafSeqComponents
    {
    public:
        AafSeqComponents() = default;
        ~AafSeqComponents();
        AafSeqComponents(const AafSeqComponents &) = delete;
        AafSeqComponents &operator=(const AafSeqComponents &) = delete;

        QList<AafSeqComponent *> components; // owned
        QString name;

        // Whether some component here is isEqual to the given one.
        bool hasSeq(const AafSeqComponent *component) const;
        QVariantMap toJSON() const;
        bool fromJSON(const QVariantMap &json, const AafQormData *model);
    };

    AafQormData() = default;
    ~AafQormData();
    AafQormData(const AafQormData &) = delete;
    AafQormData &operator=(const AafQormData &) = delete;

    // Clips first, so that every subclip's "clip" is looked up in the whole clip list. A
    // marker list or sequence under a key already present replaces (and deletes) the old one.
    bool fromJSON(const QVariantMap &json);
    QVariantMap toJSON() const;

    // The first clip whose source mob id is the text, or null.
    AafQormClip *findClip(const QString &sourceMobId) const;
    // The sequence under the key, made with the name when absent (an existing one keeps its name).
    AafSeqComponents *createSequence(const QString &key, const QString &name);
    void appendClip(AafQormClip *clip);
    void appendMarker(const QString &key, AafQormMarker *marker);
    // Takes the subclip unless an equal one is there, which then only takes its clip
    // reference when it has none. True when taken; otherwise the subclip stays the caller's.
    bool addSubClip(AafQormSubClip *subClip);

    QMap<QString, AafSeqComponents *> getSequences() const { return sequences; }
    QMap<QString, QList<AafQormMarker *>> getAllMarkers() const { return markers; }
    QList<AafQormMarker *> getMarkers(const QString &key) const { return markers.value(key); }
    QList<AafQormClip *> getClips() const { return clips; }
    QList<AafQormSubClip *> getSubClips() const { return subClips; }
    Media::FrameRate getEditRate() const { return editRate; }
    void setEditRate(const Media::FrameRate &rate) { editRate = rate; }

    // Gives each sequence subclip without a clip the clip, name and largest extent of the
    // top-level subclips with the same clip reference; one debug line per sequence that had
    // subclips to resolve.
    void resolveRefs();

    QMap<QString, QList<AafQormMarker *>> markers; // a clip's under its source mob id
    QList<AafQormClip *> clips;
    QMap<QString, AafSeqComponents *> sequences;
    QList<AafQormSubClip *> subClips;
    Media::FrameRate editRate; // null (-1/-1) until set
};

} // namespace AafImport
