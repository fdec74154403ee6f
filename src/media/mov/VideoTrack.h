#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameRate.h"
#include "media/mov/Track.h"
#include "media/pictures/ColorTable.h"
#include "util/core/Rational.h"

namespace Mov {

// A track of pictures ("vmhd"): what its first sample description and the extension atoms after
// it say of the pictures (size, depth, version or Avid resolution id, palette, codec
// configuration, field order, pixel aspect), the orientation of the track header's matrix, and
// the frames' sync types, display deltas and timing.
class VideoTrack : public Track
{
public:
    // The "vmhd" contents are not read.
    explicit VideoTrack(Binary::Reader vmhd = Binary::Reader());
    ~VideoTrack() override;

    bool isVideo() const override { return true; }
    double sampleDuration() override;
    double editDuration() override;
    bool acceptVariableSampleDuration() const override { return true; }
    // The description's part after its 16-byte common header; false when it is too short for
    // the version, width, height or depth.
    bool readStsdTypeSpecificPart(Binary::Reader reader) override;

    // The description's version; the resolution id of an "ARES" atom replaces it.
    int version() const { return m_version; }
    // Whether an "ARES" atom gave the version.
    bool hasResolutionId() const { return m_hasResolutionId; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // 1, 2, 4 and 8 are palettised colour, 34, 36 and 40 palettised grey.
    int bitsPerSample() const { return m_bitsPerSample; }
    Media::ColorTable colorTable() const { return m_colorTable; }
    // The contents of the last "avcC" or "hvcC" atom.
    QByteArray decoderSpecificConfig() const { return m_decoderSpecificConfig; }
    Maybe<Media::FrameFormat::Dominance> temporalDominance() const { return m_temporalDominance; }
    Maybe<Media::FrameFormat::PhysicalDominance> physicalDominance() const { return m_physicalDominance; }
    bool havePixelAspectRatio() const { return m_pixelAspectPresent; }
    Rational pixelAspectRatio() const { return m_pixelAspectRatio; }

    int frameCount() const { return editedSampleCount(); }
    // The size of sample 0, or the override size.
    int frameSize() const;
    // Null outside the frames.
    Binary::Section findFrame(int index) const { return findEditedSample(index); }
    bool haveSyncInfo() const;
    // 2 a sync frame (every frame without sync information), 1 a partial sync frame, 0 neither.
    int frameSyncType(int index) const;
    // The last frame at or before the index whose frameSyncType() is the type (2 or 1), and the
    // first at or after it whose type is 1 or 2; absent when there is none, or without sync
    // information. Found in the sorted tables, however far the frame lies.
    Maybe<int> syncFrameAtOrBefore(int index, int type) const;
    Maybe<int> anySyncFrameAtOrAfter(int index) const;
    bool haveDisplayDeltas() const;
    // In frames: how much later than decoded the frame is displayed; 0 without offsets.
    qint64 displayDelta(int index) const;

    // The rate of the sample: the media time scale over its duration.
    Media::FrameRate frameRate(int index) const;
    double fps() const;
    qint64 getFramePosInUnits(int index) const;
    // -1 when no sample holds the time.
    int getFramePosFromUnit(qint64 time) const;

    Maybe<Media::AspectRatio> displayAspectRatio() const;
    Maybe<Media::FrameFormat::Orientation> getOrientation() const;

private:
    void readExtensionAtoms(Binary::Reader reader);
    void readAres(Binary::Reader reader);
    void readPasp(Binary::Reader reader);
    void readFiel(Binary::Reader reader);

    int m_version = -1;
    bool m_hasResolutionId = false;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerSample = 0;
    Media::ColorTable m_colorTable;
    QByteArray m_decoderSpecificConfig;
    Maybe<Media::FrameFormat::Dominance> m_temporalDominance;
    Maybe<Media::FrameFormat::PhysicalDominance> m_physicalDominance;
    bool m_pixelAspectPresent = false;
    Rational m_pixelAspectRatio = Rational(0, 1, false);
};

} // namespace Mov
