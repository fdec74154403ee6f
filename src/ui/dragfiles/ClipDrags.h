#pragma once

#include "interchange/nle/FCPData.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/dragexport/DragExportAccess.h"
#include "records/interchange/InterchangeData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "ui/dragfiles/DragContext.h"

#include <QFileInfo>

#include <optional>

// The files of clip drags: an AAF file the metadata service builds, interchange XML written
// here, or the media file itself, as the clip's wrapper and the preferred editing application
// decide. Each gives an empty file info when there is nothing to drag, and logs why.
namespace DragFiles {

QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip);
QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out,
    const QString &name, const QString &comment);
QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment);
// The checks of createLogClipFile before anything is read (a stored log entry, external drags
// on), logging why not.
bool mayCreateLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment);
// The shared core; the log entry id is -1 for a plain subclip. writeSubClip(readSubClip(
// subClipSource(...))): a drag reads on a worker what the file holds and writes it on the GUI
// thread.
QFileInfo innerCreateSubClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment);

// A master clip's file in halves (PendingDragFile): the checks and the context on the GUI
// thread, what the servers, the database and the file shares give on a worker, the file on the
// GUI thread; make() is createMasterClipFile. With external drags off it reads and writes
// nothing.
class MasterClipFile : public PendingDragFile
{
public:
    explicit MasterClipFile(const Qorm::ClipPtr &clip, DragContext context = DragContext::current());
    void read() override;
    QFileInfo write() override;
    bool readAgain() override;
    bool readFailed() const override { return m_unread; }

private:
    void readStoredAaf();

    Qorm::ClipPtr m_clip;
    DragContext m_context;
    bool m_allowed = false;
    // The media file itself (or nothing), unless one of the roads below is taken.
    QFileInfo m_file;
    bool m_aaf = false;
    QString m_aafBase;
    QByteArray m_aafData;
    // The AAF data kept for the clip's file: read when the service makes none, or when its bytes
    // could not be written.
    bool m_storedRead = false;
    bool m_stored = false;
    QByteArray m_storedData;
    bool m_again = false;
    bool m_xml = false;
    NLE::FCP::InterchangeFormat::FCPClipData m_record;
    // The capture's log entries could not be read: no file.
    bool m_unread = false;
    QString m_why;
    bool m_refused = false;
    bool m_answered = false;
};

// What the GUI thread gives the read: the drag and the context (log fields read only for a
// stored log entry).
struct SubClipSource
{
    Qorm::ClipPtr clip;
    int logEntryID = -1;
    Media::Timecode in;
    Media::Timecode out;
    QString name;
    QString comment;
    DragContext context;
};
SubClipSource subClipSource(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment);
// What the file is written from: the service's AAF bytes (tried first), else the interchange
// record when the clip may go as XML, else the media file itself (or nothing).
struct SubClipContent
{
    QFileInfo file;
    QString aafBase;
    QByteArray aafData;
    bool xml = false;
    NLE::FCP::InterchangeFormat::FCPClipData record;
    // The capture's log entries could not be read: nothing is written, and the window is told
    // (of the clip by that name).
    bool unread = false;
    QString name;
    QString why;
    bool refused = false;
    bool answered = false;
};
// Blocks on the servers, the database and the file shares: any thread but the GUI thread's.
SubClipContent readSubClip(const SubClipSource &source);
// Writes the temporary file: GUI thread only.
QFileInfo writeSubClip(const SubClipContent &content);
// The same in halves; without a source nothing is read or written.
class SubClipFile : public PendingDragFile
{
public:
    explicit SubClipFile(std::optional<SubClipSource> source);
    void read() override;
    QFileInfo write() override;
    bool readFailed() const override { return m_content.unread; }

private:
    std::optional<SubClipSource> m_source;
    SubClipContent m_content;
};
// The checks and the log line of createSubClipFile before anything is read (external drags on).
bool mayCreateSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out);

// The online clip that holds the period, the clip itself first when it does.
Qorm::ClipPtr clipToDrag(const Qorm::ClipPtr &clip, const Media::TimecodePeriod &period);
// The capture's log entries inside the period as the service's markers (sorted by frame, counted
// from zero) and as the record's clip markers (in reply order).
struct Markers
{
    QList<Interchange::MarkerEntry> service;
    QList<NLE::FCP::InterchangeFormat::FCPMarkerEntry> clip;
    // The service did not give the entries (not "none"): no file may be made without them.
    bool unread = false;
    QString why;
    bool refused = false;
    // It answered with something other than them.
    bool answered = false;
};
Markers markersFromLogEntries(int captureID, const Media::TimecodePeriod &period, const Media::Timecode &zero);
// The clip's values of the definitions that have one.
QList<Interchange::CustomField> clipCustomFields(
    const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions);
// Added when the value is set and no field of that name is there yet.
void addNamedField(const QString &name, QList<Interchange::CustomField> &fields, const QString &value);
Interchange::FileIDAndPaths fileIDAndPaths(const Qorm::ClipPtr &clip, int editor);

} // namespace DragFiles
