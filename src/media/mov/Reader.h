#pragma once

#include "media/mov/Atom.h"
#include "media/mov/AudioTrack.h"
#include "media/mov/CaptionTrack.h"
#include "media/mov/MovieFragments.h"
#include "media/mov/MovieHeader.h"
#include "media/mov/TimecodeTrack.h"
#include "media/mov/UserData.h"
#include "media/mov/VideoTrack.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;

namespace Mov {

// The structure of one MOV or MP4 file, read whole by the constructor: the movie header, every
// track with its sample tables, the samples of the movie's fragments, a zlib-compressed movie
// header, the user-data strings and the XML text of a "meta" atom. Afterwards it is a read-only
// store that keeps no reference to the device; what could not be read is absent (a file
// without a usable "moov" has no tracks).
class Reader
{
public:
    // The device must be open for reading; it may stand anywhere.
    explicit Reader(QIODevice *device);
    virtual ~Reader();

    // In the order of their "trak" atoms; the reader owns them.
    QList<VideoTrack *> videoTracks() const;
    QList<AudioTrack *> audioTracks() const;
    QList<TimecodeTrack *> timecodeTracks() const;
    QList<CaptionTrack *> captionTracks() const;

    // 0 without a movie header.
    int movieTimescale() const;
    qint64 movieDuration() const;
    // Invalid without a movie header or a time in it.
    QDateTime creationTime() const;
    QDateTime modificationTime() const;
    // The user-data texts of the clip name ("\xA9nam"), the tape name ("\xA9trk") and the
    // comment ("\xA9cmt"); null without them.
    QString userDataName() const;
    QString userDataTrk() const;
    QString userDataCmt() const;
    // The text of the last "xml " atom of a "meta" atom, up to its first zero byte.
    QByteArray metaXml() const { return m_metaXml; }
    // What the reading refused or left out that costs the file tracks, in the order met, each
    // logged (a track that is not read says why itself). A file that yields no track ends with
    // why.
    QStringList refusals() const { return m_refusals; }

private:
    Q_DISABLE_COPY(Reader)

    // The compressed movie header and the XML text are refused above this size.
    static const int MaxInflatedSize = 64 * 1024 * 1024;
    static const int MaxXmlSize = 64 * 1024 * 1024;
    // Fragment samples are allowed one for every this many bytes of the file: a sample's fields
    // in its run take at least as many, and the samples of runs without them lie in the file.
    // Counts from the file so cannot make the tables outgrow it.
    static const int BytesPerFragmentSample = 4;

    // Compressed: the device holds an inflated movie header, whose fragments would be
    // nonsense.
    void readTopLevel(QIODevice *device, bool compressed);
    void readMoov(Binary::Reader reader);
    void readMoovContents(Binary::Reader reader);
    void readTrak(Binary::Reader reader, int position, bool inFragmentedMovie);
    void readMvex(Binary::Reader reader);
    void readMoof(const Atom &moof, Binary::Reader reader);
    // previousEnd: where the data of the fragment's previous track fragment ended (the start of
    // the "moof" for its first), the default base of this one's offsets.
    void readTraf(Binary::Reader reader, qint64 moofStart, qint64 &previousEnd);
    // runEnd: where the previous run's data ended, then this one's (-1 when not known). The
    // track may be null: the run is read and placed all the same. The fragment's decode time
    // places the first run the track takes, which clears it.
    void readTrun(Binary::Reader reader, Track *track, const Fragments::TrackFragmentHeader &header, qint64 base,
        qint64 &runEnd, Maybe<quint64> &decodeTime);
    void readCmov(Binary::Reader reader);
    void readCmvd(Binary::Reader reader);
    void readMeta(Binary::Reader reader);
    void readXml(Binary::Reader reader);
    // The timing of the tracks that waited for their fragments; those still without samples
    // are dropped.
    void finishWaitingTracks();
    void dropTrack(Track *track);
    // Logs the text at warning level and keeps it among the refusals.
    void refuse(const QString &what);
    bool haveTracks() const;
    QString userDataString(const char (&type)[5]) const;

    QByteArray m_compressionType;
    std::unique_ptr<MovieHeader> m_movieHeader;
    std::vector<std::unique_ptr<VideoTrack>> m_videoTracks;
    std::vector<std::unique_ptr<AudioTrack>> m_audioTracks;
    std::vector<std::unique_ptr<TimecodeTrack>> m_timecodeTracks;
    std::vector<std::unique_ptr<CaptionTrack>> m_captionTracks;
    // By "trak" position within its "moov", and by track ID for the fragments; the latest
    // "moov" wins. Not owning.
    QMap<int, Track *> m_tracksByIndex;
    QHash<quint32, Track *> m_tracksById;
    QHash<quint32, Fragments::TrackExtends> m_trackDefaults;
    std::vector<Track *> m_waitingTracks;
    std::unique_ptr<UserData> m_userData;
    QByteArray m_metaXml;
    QStringList m_refusals;
    bool m_sawMoov = false;
    int m_traksSeen = 0;
    // Track IDs whose fragments were left out, so that each is reported once.
    QSet<quint32> m_unknownFragmentTracks;

    // The file's size: fragment samples must lie in it.
    qint64 m_fileSize = 0;
    // Fragment samples still allowed.
    qint64 m_fragmentSampleBudget = 0;
    bool m_inCompressedHeader = false;
};

} // namespace Mov
