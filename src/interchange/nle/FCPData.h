#pragma once

#include "media/audio/AudioInfo.h"
#include "media/core/FourCC.h"
#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

// The records the drag export fills for the Final Cut Pro and Premiere Pro writers.
namespace NLE::FCP::InterchangeFormat {

// A marker of a clip or sequence; out is null for a marker on one frame.
struct FCPMarkerEntry
{
    Media::Timecode in;
    Media::Timecode out;
    // Invalid for none.
    QColor colour;
    QString name;
    QString comment;
};

// One clip, or a subclip of it, to hand over.
struct FCPClipData
{
    // The local path of the media file.
    QString path;
    // Base of the file identifier and of the temporary file's name.
    QString masterName;
    // As the editing application shows it: the subclip's own name for a subclip.
    QString clipName;
    // What name() gives when clipName is empty.
    QString fallbackName;
    Media::FourCC fourCC;
    Media::FrameFormat frameFormat;
    // With the audio track numbers as the drag export fills them.
    Media::AudioInfoExtended audioInfo;
    Media::Timecode masterStart;
    Media::Timecode masterEnd;
    Media::Timecode subIn;
    Media::Timecode subOut;
    // The whole master clip: subIn and subOut are not used.
    bool isMaster = false;
    bool anamorphic = true;
    QString description;
    QString scene;
    QString take;
    QString logNote;
    // good carries a value.
    bool hasGood = false;
    bool good = false;
    QString label2;
    QString masterComment1;
    QString masterComment2;
    QString masterComment3;
    QString masterComment4;
    QString commentA;
    QString commentB;
    QString angle;
    QString reel;
    // Switches the writers to their Premiere Pro forms.
    bool forPremiere = false;
    QList<FCPMarkerEntry> markers;
    // Custom metadata values by field name.
    QList<QPair<QString, QVariant>> custom;
    int clipId = 1;

    // The master times are set, and the subclip's too unless it is the master.
    bool isValid() const;
    bool isSubClip() const;
    Media::Timecode start() const;
    Media::Timecode end() const;
    // The frames from start() to end(), the end not counted, at their rate.
    Media::Timecode duration() const;
    Media::Timecode masterDuration() const;
    QString name() const;
    // The logging value under an FCP logging key ("lognote", "good", "label2",
    // "mastercomment1" ..); an invalid variant for any other key.
    QVariant value(const QString &key) const;
};

// The angles of a multiclip; the first one is active.
struct FCPMultiClipData
{
    QString name;
    QList<FCPClipData> clips;

    // The first clip's start; zero at 1 frame a second without clips.
    Media::Timecode start() const;
    // The longest clip's duration, the earlier one of equal lengths.
    Media::Timecode duration() const;
};

struct FCPSequenceData
{
    QString name;
    // In timeline order.
    QList<FCPClipData> clips;
    QList<FCPMarkerEntry> markers;
    bool forPremiere = false;
};

struct FCPMultiClipSequenceData
{
    QString name;
    // In timeline order.
    QList<FCPMultiClipData> multiClips;
    QList<FCPMarkerEntry> markers;
    bool forPremiere = false;

    // The summed inclusive lengths of the multiclips' first clips; null when one has no clips.
    Media::Timecode duration() const;
    // A sequence of the multiclips' first clips; empty when one has no clips.
    FCPSequenceData flatten() const;
};

// One item of a bin: one of the three is filled.
struct FCPBinEntry
{
    FCPSequenceData sequence;
    FCPClipData clip;
    FCPMultiClipData multiClip;
};

struct FCPBinData
{
    QString name;
    QList<FCPBinData> bins;
    QList<FCPBinEntry> entries;
};

} // namespace NLE::FCP::InterchangeFormat

namespace NLE::FCP {

// How often each audio track number occurs in the clip's track list.
QMap<int, int> getAudioTrackFreq(const InterchangeFormat::FCPClipData &clip);
// The clip's texts, to the debug log.
void debugClip(const InterchangeFormat::FCPClipData &clip);

} // namespace NLE::FCP
