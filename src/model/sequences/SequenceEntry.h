#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/assets/UpdateOption.h"
#include "records/projects/SequenceEntryData.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

namespace Qorm {

// The next local entry id of this process (first 1, never handed out twice, whichever
// threads ask at once).
int getNewEntryID();

// One entry of a live sequence: a piece of a live clip with its name, comment and thumbnail.
// A plain value: the sequence keeps its entries in a list and hands out copies. Entries are
// told apart by their local id, not by their record.
class SequenceEntry : public SequenceEntryData
{
public:
    SequenceEntry() = default;
    // Names an entry in signals and look-ups; nothing else is set.
    explicit SequenceEntry(int localId);
    // Warns when the times lie outside a valid clip, and keeps them anyway.
    SequenceEntry(ClipPtr clip, const Media::Timecode &start, const Media::Timecode &end);
    SequenceEntry(ClipPtr clip, const Media::Timecode &start, const Media::Timecode &end, const QString &name,
        const QImage &thumbnail, const QString &comment);
    // The clip of the record's clip id is fetched from the register or queued for loading.
    explicit SequenceEntry(const SequenceEntryData &data);
    SequenceEntry(const SequenceEntry &other);
    SequenceEntry &operator=(const SequenceEntry &other);

    bool operator==(const SequenceEntry &other) const { return m_id == other.m_id; }
    bool operator!=(const SequenceEntry &other) const { return m_id != other.m_id; }

    int id() const { return m_id; }
    void setID(int localId) { m_id = localId; }
    int logEntryID() const { return m_logEntryID; }
    // The database id of the log entry this range stands for (a drag of log entries names it);
    // -1 for none.
    void setLogEntryID(int logEntryId) { m_logEntryID = logEntryId; }
    ClipPtr clip() const { return m_clip; }

    // The setters change nothing for an equal value; Immediate writes the entry at once,
    // anything else leaves it to the sequence's write-back.
    void setName(const QString &name, Database::UpdateOption option);
    void setComment(const QString &comment, Database::UpdateOption option);
    // Empties the thumbnail id: the new picture is not on the server yet.
    void setThumbnail(const QImage &image, Database::UpdateOption option);
    void setStart(const Media::Timecode &start, Database::UpdateOption option);
    void setEnd(const Media::Timecode &end, Database::UpdateOption option);

    // The record's name, else the clip's.
    QString name() const;
    // The record's times, else the clip's.
    Media::Timecode start() const;
    Media::Timecode end() const;
    Media::TimecodePeriod period() const;
    // Fetches the stored picture on first use (blocking); the clip's thumbnail stands in
    // while there is none.
    QImage thumbnail();
    // The same for a view that shows it within a box, blocking: the record's own picture, else
    // the stored one read to fit the box (MediaMetaData::ThumbnailFetcher::fetchHere), else the
    // clip's (Asset::thumbnailWithin). Nothing is taken into the record.
    QImage thumbnailWithin(const QSize &box) const;
    // The same without fetching anything: the record's own picture, else the one kept for its id
    // (MediaMetaData::ThumbnailFetcher), else the clip's at hand. Any thread.
    QImage thumbnailAtHand() const;
    // What a view drawn now shows, never waiting (GUI thread): the record's own picture, else the
    // one kept for its id whatever its size, asked for off the GUI thread within the box the view
    // shows it at when none serving it is (null while the first is on its way); else, when the
    // record has no picture to come, the clip's (Asset::shownThumbnail). An invalid box is the
    // record's (MediaMetaData::ThumbnailFetcher::recordBox).
    QImage shownThumbnail(const QSize &box = QSize()) const;

    // Placed in a sequence and cut from a valid clip.
    bool isValid() const override;

    bool add();
    // True for a clean entry; a dirty one needs its database id.
    bool update();
    bool syncFromDatabase();

    // The entry of a log entry over that clip, clean; an empty entry when the log entry is
    // not found.
    static SequenceEntry fromLogEntry(int logEntryId, ClipPtr clip);
    // Whether the stored entry stands for something other than a clip (a database failure
    // reads as not); the entry's own answer is asked once and kept.
    static bool isNonClipEntry(int databaseEntryId);
    bool isNonClipEntry() const;

private:
    // Writes at once when asked to.
    void written(Database::UpdateOption option);

    ClipPtr m_clip;
    int m_id = -1;
    int m_logEntryID = -1;
    // -1 not asked yet, else the answer; atomic since readers of one list may fill it at once.
    mutable std::atomic<int> m_nonClip {-1};
};

} // namespace Qorm
