#pragma once

#include "media/mov/AtomType.h"
#include "media/mov/EditList.h"
#include "media/mov/EsDescriptor.h"
#include "media/mov/MediaHeader.h"
#include "media/mov/SampleTable.h"

#include <QByteArray>

#include <memory>

namespace Mov {

// The base of every track of a movie and its timing: the frame duration, the length of the
// presented (edited) media and the decode time at which presented frame 0 starts. Frames are
// counted in edited indexes (0 is the first frame presented after the edit list); the sample
// table counts raw samples. Times are in media units.
//
// The track reading hands a track its sample table, media header, edit list, index, movie
// values and matrix, then calls init() once; the kinds override the virtual operations.
class Track
{
public:
    Track();
    virtual ~Track();

    // One "trak" atom's contents read into a track of its kind with its timing; null when the
    // track is not of a known kind or cannot be read. In a movie of fragments, a track whose
    // header holds no samples yet is returned without its timing: initAfterFragments() fixes
    // it once the fragments are read.
    static std::unique_ptr<Track> readFromTrak(
        Binary::Reader reader, int movieTimescale, qint64 movieDuration, int index, bool inFragmentedMovie = false);
    static std::unique_ptr<Track> readFromMdia(Binary::Reader reader);
    // The kind by the header atom of the media information ("vmhd", "smhd", "gmhd", "nmhd"),
    // with its sample table and first sample description.
    static std::unique_ptr<Track> readFromMinf(Binary::Reader reader, const AtomType &handlerSubtype);
    static std::unique_ptr<Track> readFromGmhd(Binary::Reader reader, const AtomType &handlerSubtype);
    // The handler's component subtype; null when the handler cannot be read.
    static AtomType readFromHdlr(Binary::Reader reader);

    // The media header's time scale; 0 without one.
    virtual int timescale() const;
    virtual bool isVideo() const { return false; }
    virtual bool isAudio() const { return false; }
    virtual bool isTimecode() const { return false; }
    virtual bool isCaption() const { return false; }
    // Whether the samples' durations differ.
    virtual bool isVFR() const;
    // The duration of sample 0.
    virtual double sampleDuration();
    // The raw sample count times the frame duration.
    virtual double editDuration();
    virtual bool acceptVariableSampleDuration() const { return false; }
    // Whether the frames are the samples the edit reaches into (coded sound, whose first frame
    // an edit may start inside), rather than frames of the edit's length laid from its start.
    virtual bool framesAreSamples() const { return false; }
    // Judges the first sample description's own part; the base accepts anything.
    virtual bool readStsdTypeSpecificPart(Binary::Reader reader);

    void setSampleTable(std::unique_ptr<SampleTable> table);
    void setMediaHeader(std::unique_ptr<MediaHeader> header);
    void setEditList(std::unique_ptr<EditList> list);
    void setIndex(int index) { m_index = index; }
    void setMovieValues(int movieTimescale, qint64 movieDuration);
    // The track header's 36 matrix bytes, in reversed byte order.
    void setMatrix(const QByteArray &matrix) { m_matrix = matrix; }
    // The track header's track ID, by which movie fragments name the track; 0 for none.
    void setTrackId(quint32 id) { m_trackId = id; }
    // An edit of no duration in a movie of fragments lasts as long as the media.
    void setInFragmentedMovie(bool fragmented) { m_inFragmentedMovie = fragmented; }

    // Derives the timing; false (the track is to be dropped) when the track has no time scale,
    // no time-to-sample table, or ends up without a positive frame or edit duration.
    bool init();
    void initWithoutEditList();
    void initWithEditList();
    // Whether the timing waits for the samples of the movie's fragments.
    bool awaitsFragments() const { return m_awaitsFragments; }
    // The timing of a track that waited for its fragments; false when it still has none.
    bool initAfterFragments();

    SampleTable *sampleTable() const { return m_sampleTable.get(); }
    const MediaHeader *mediaHeader() const { return m_mediaHeader.get(); }
    const EsDescriptor *esDescriptor() const { return m_esDescriptor.get(); }
    int movieTimescale() const { return m_movieTimescale; }
    qint64 movieDuration() const { return m_movieDuration; }
    QByteArray matrix() const { return m_matrix; }
    int index() const { return m_index; }
    quint32 trackId() const { return m_trackId; }
    bool inFragmentedMovie() const { return m_inFragmentedMovie; }
    // The first sample description's code; empty without one.
    QByteArray fourcc() const;
    double frameDuration() const { return m_frameDuration; }
    // The length of the presented media, as init() and the fragments set it.
    double editedDuration() const { return m_editDuration; }
    qint64 decodeStartTime() const { return m_decodeStartTime; }
    const EditList *editList() const { return m_editList.get(); }
    // Present exactly when the track holds an elementary stream descriptor.
    Maybe<quint8> mpeg4ObjectProfileIndication() const;

    int rawSampleCount() const;
    // The frames the track can deliver: no more than the edit's length in frames, and no more
    // than the raw samples from the one edited index 0 maps to.
    int editedSampleCount() const;
    // Warns for an index outside the edited frames.
    bool checkIndexInRange(int index) const;
    // Without a range check.
    qint64 timeForEditedIndex(int index) const;
    Maybe<int> rawIndexForEditedIndex(int index) const;
    Binary::Section findEditedSample(int index) const;
    Binary::Section findEditedSamples(int index, int wanted, int &count) const;

    int frameDurationWithEditList() const;
    qint64 editDurationFromEditList() const;
    qint64 decodeStartTimeWithEditList() const;
    int frameDurationFromNonConstant() const;

    void readEsDescriptor(Binary::Reader reader);

    // A movie fragment's run read by its flags: its samples' sizes, durations, sync flags and composition
    // offsets, back to back from the position.
    // The decode time is the fragment's, given with its first run.
    void addFragmentRun(qint64 position, const FragmentRun &run, const Maybe<quint64> &decodeTime = {});

private:
    Q_DISABLE_COPY(Track)

    // Whether the records the timing needs are there, with a warning for the first missing.
    bool haveTimingRecords() const;
    // The edit's length converted to media units; absent when it cannot be.
    Maybe<qint64> editLengthInMediaUnits(const EditListEntry &edit) const;
    // The raw sample that edited index 0 maps to (0 for varying durations); the raw count when it
    // lies past the table.
    qint64 firstRawIndex() const;
    // Where that sample starts (the edit's start when there is none, or the track varies).
    qint64 firstRawStartTime() const;
    // Whether fragments left gaps in a track of one frame duration: its frames are then its
    // samples one by one from the first, each at its sample's time, the gaps in the times.
    // (Frames laid through a gap by time would repeat a coded sample the decoder has had.)
    bool framesFollowGaps() const;

    std::unique_ptr<SampleTable> m_sampleTable;
    std::unique_ptr<EsDescriptor> m_esDescriptor;
    int m_movieTimescale = 0;
    qint64 m_movieDuration = 0;
    std::unique_ptr<MediaHeader> m_mediaHeader;
    QByteArray m_matrix;
    int m_index = -1;
    quint32 m_trackId = 0;
    bool m_inFragmentedMovie = false;
    bool m_awaitsFragments = false;
    std::unique_ptr<EditList> m_editList;
    qint64 m_decodeStartTime = 0;
    double m_editDuration = 0;
    double m_frameDuration = 0;
};

} // namespace Mov
