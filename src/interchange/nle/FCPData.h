#pragma once

#include "media/audio/AudioInfo.h"
#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

// The records the drag export fills for the Final Cut Pro and Premiere Pro writers.
namespace NLE::FCP::InterchangeFormat {

// A marker of a clip or sequence; out is null for a marker on one frame.
struct FCPMarkerData
{
    Media::Timecode in;
    Media::Timecode out;
    QColor colour;
    QString name;
    QString comment;
};

// One custom metadata value of a clip.
struct FCPCustomField
{
    QString name;
    QVariant value;
};

// One clip, or a subclip of it, to hand over.
struct FCPClipData
{
    // The resolved local path of the media file.
    QString filePath;
    // The clip's own name (the subclip's for a subclip); name() falls back to masterName.
    QString clipName;
    QString masterName;
    Media::FrameFormat frameFormat;
    Media::AudioInfoExtended audio;
    Media::Timecode masterIn;
    Media::Timecode masterOut;
    Media::Timecode subIn;
    Media::Timecode subOut;
    // The whole master clip: subIn and subOut are not used.
    bool wholeClip = false;
    bool anamorphic = true;
    QString note;
    QString scene;
    QString shot;
    QString logNote;
    QString angle;
    QString reel;
    // Set when the preferred editing application is Premiere Pro.
    bool forPremiere = false;
    QList<FCPMarkerData> markers;
    QList<FCPCustomField> customFields;
    int clipId = 1;

    // The master times are set, and the subclip's too unless it is the whole clip.
    bool isValid() const;
    bool isSubClip() const;
    Media::Timecode start() const;
    Media::Timecode end() const;
    // The frames from start() to end(), at their rate.
    Media::Timecode duration() const;
    Media::Timecode masterDuration() const;
    QString name() const;
};

// The angles of a multi-clip; the first one is active.
struct FCPMultiClipData
{
    QString name;
    QList<FCPClipData> clips;

    // The first clip's start; zero at 1 frame a second without clips.
    Media::Timecode start() const;
    // The longest clip's duration.
    Media::Timecode duration() const;
};

struct FCPSequenceData
{
    QString name;
    // In timeline order.
    QList<FCPClipData> clips;
    QList<FCPMarkerData> markers;
    bool forPremiere = false;
};

struct FCPMultiClipSequenceData
{
    QString name;
    // In timeline order.
    QList<FCPMultiClipData> multiClips;
    QList<FCPMarkerData> markers;
    bool forPremiere = false;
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
    QList<FCPBinData> children;
    QList<FCPBinEntry> entries;
};

} // namespace NLE::FCP::InterchangeFormat
