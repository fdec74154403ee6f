#include "ui/timelineediting/Timeline.h"

#include "LibraryLogging.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/logging/LogList.h"
#include "model/logging/QormCmdAddLog.h"
#include "model/logging/QormCmdRemoveLog.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "playback/players/PreviewInterface.h"
#include "ui/timeline/AbstractTimelineInterface.h"

Timeline::Timeline(AbstractTimelineInterface *slider, QObject *parent)
    : QObject(parent)
    , m_slider(slider)
{
    QormSignals *signals_ = QormSignals::instance();
    connect(signals_, &QormSignals::signalLogAdded, this, [this](int id) { showEntry(id, true); });
    connect(signals_, &QormSignals::signalLogUpdated, this, [this](int id) { showEntry(id, false); });
    connect(signals_, &QormSignals::signalLogRemoved, this, &Timeline::removeEntry);
    connect(MediaMetaData::ThumbnailFetcher::instance(), &MediaMetaData::ThumbnailFetcher::arrived, this,
        &Timeline::showFetchedThumbnail);
}

Timeline::~Timeline() = default;

void Timeline::setPreviewInterface(PreviewInterface *preview)
{
    if (m_preview == preview)
        return;
    if (m_preview)
        disconnect(m_preview, nullptr, this, nullptr);
    m_preview = preview;
    if (m_preview)
        connect(m_preview, &PreviewInterface::durationChanged, this, &Timeline::refreshPeriod);
}

PreviewInterface *Timeline::previewInterface() const
{
    return m_preview;
}

void Timeline::setClip(Qorm::ClipPtr clip)
{
    m_sequence.reset();
    m_entry = Qorm::SequenceEntry();
    m_clip = clip;
    refreshPeriod();
}

void Timeline::setSequence(Qorm::SequencePtr sequence, const Qorm::SequenceEntry &entry)
{
    m_clip.reset();
    m_sequence = sequence;
    m_entry = entry;
    refreshPeriod();
}

void Timeline::setLog(Logging::LogList *log)
{
    if (m_log)
        disconnect(m_log, &Logging::LogList::entriesSelected, this, nullptr);
    m_log = log;
    if (m_log) {
        connect(m_log, &Logging::LogList::entriesSelected, this, [this](const Logging::LogListEntryList &entries) {
            if (m_slider)
                m_slider->selectLog(entries.isEmpty() ? -1 : entries.first().id());
        });
    }
    showEntries();
}

void Timeline::showEntries()
{
    if (!m_slider)
        return;
    m_slider->removeAllLogEntries();
    if (!m_log)
        return;
    for (int row = 0; row < m_log->count(); ++row) {
        const Logging::LogListEntry entry = m_log->at(row);
        m_slider->addLogEntry(entry.id(), entry.in(), entry.out(), entry.thumbnail(), entry.comments(), entry.color());
        askForThumbnail(entry);
    }
}

// The mark shows no picture until it has come in the background.
void Timeline::askForThumbnail(const Logging::LogListEntry &entry)
{
    const QString missing = entry.thumbnailToFetch();
    if (!missing.isEmpty())
        MediaMetaData::ThumbnailFetcher::instance()->request(missing);
}

void Timeline::showFetchedThumbnail(const QString &thumbnailID)
{
    if (!m_slider || !m_log)
        return;
    for (int row = 0; row < m_log->count(); ++row) {
        const Logging::LogListEntry entry = m_log->at(row);
        if (entry.thumbnailID() == thumbnailID)
            m_slider->setLogEntryThumbnail(entry.id(), entry.thumbnail());
    }
}

void Timeline::showEntry(int id, bool added)
{
    if (!m_slider || !m_log || id < 0)
        return;
    const Logging::LogListEntry entry = m_log->byID(id);
    if (!entry.valid())
        return;
    // A changed entry keeps its mark, and with it the mark's selection.
    if (added)
        m_slider->addLogEntry(id, entry.in(), entry.out(), entry.thumbnail(), entry.comments(), entry.color());
    else
        m_slider->updateLogEntry(id, entry.in(), entry.out(), entry.thumbnail(), entry.comments(), entry.color());
    askForThumbnail(entry);
}

void Timeline::removeEntry(int id)
{
    if (m_slider && m_log)
        m_slider->removeLogEntry(id);
}

Logging::LogList *Timeline::log() const
{
    return m_log;
}

Media::TimecodePeriod Timeline::shownPeriod() const
{
    return m_period;
}

void Timeline::refreshPeriod()
{
    if (m_clip)
        showPeriod(Media::TimecodePeriod(m_clip->timecodeStart(), m_clip->timecodeEnd()));
    else if (m_sequence && m_entry.isValid())
        showPeriod(m_entry.period());
    else if (m_sequence)
        showPeriod(Media::TimecodePeriod(m_sequence->timecodeStart(), m_sequence->timecodeEnd()));
    else
        m_period = Media::TimecodePeriod();
}

void Timeline::showPeriod(const Media::TimecodePeriod &period)
{
    m_period = period;
    if (period.isNull())
        return;
    if (m_slider)
        m_slider->setStartAndEnd(period);
    if (m_preview)
        m_preview->setStartTime(period.start());
}

Logging::LogListEntry Timeline::currentEntry() const
{
    if (!m_log)
        return Logging::LogListEntry();
    const Logging::LogListEntryList entries = m_log->currentEntryList();
    return entries.isEmpty() ? Logging::LogListEntry() : entries.first();
}

Media::Timecode Timeline::now() const
{
    return m_preview ? m_preview->currentTime() : Media::Timecode();
}

QImage Timeline::playerThumbnail() const
{
    if (!m_preview)
        return QImage();
    const QImage picture = m_preview->getImage();
    return picture.isNull() ? picture : picture.scaledToWidth(300, Qt::FastTransformation);
}

void Timeline::setInPoint()
{
    if (!m_log || !m_preview)
        return;
    const Logging::LogListEntry entry = currentEntry();
    if (!entry.valid()) {
        createInPoint();
        return;
    }
    QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), now(), entry.out(), playerThumbnail()));
}

void Timeline::createInPoint()
{
    if (!m_log || !m_preview)
        return;
    QormUndoStack::instance()->push(new QormCmdAddLog(now()));
}

void Timeline::setOutPoint()
{
    if (!m_log || !m_preview)
        return;
    const Logging::LogListEntry entry = currentEntry();
    const Media::Timecode time = now();
    if (!entry.valid() || entry.out() == time)
        return;
    QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), entry.in(), time, QImage()));
}

void Timeline::clearInPoint()
{
    const Logging::LogListEntry entry = currentEntry();
    if (entry.valid())
        QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), Media::Timecode(), entry.out(), QImage()));
}

void Timeline::clearOutPoint()
{
    const Logging::LogListEntry entry = currentEntry();
    if (entry.valid())
        QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), entry.in(), Media::Timecode(), QImage()));
}

void Timeline::clearInOutPoints()
{
    if (m_log && m_preview) {
        const Logging::LogListEntry entry = currentEntry();
        if (entry.valid())
            QormUndoStack::instance()->push(new QormCmdRemoveLog(entry.id()));
        return;
    }
    if (m_slider && !m_period.isNull())
        m_slider->setTrimInAndOut(m_period.start(), m_period.end());
}

void Timeline::setTrimInPoint()
{
    if (m_slider && m_preview)
        m_slider->setTrimIn(now());
}

void Timeline::setTrimOutPoint()
{
    if (m_slider && m_preview)
        m_slider->setTrimOut(now());
}

void Timeline::clearTrimInPoint()
{
    if (m_slider && !m_period.isNull())
        m_slider->setTrimIn(m_period.start());
}

void Timeline::clearTrimOutPoint()
{
    if (m_slider && !m_period.isNull())
        m_slider->setTrimOut(m_period.end());
}

void Timeline::addMarker(const Logging::LogListEntry &entry)
{
    QormUndoStack::instance()->push(new QormCmdAddLog(entry));
}

void Timeline::goToNextMarker()
{
    goToMarker(true);
}

void Timeline::goToPreviousMarker()
{
    goToMarker(false);
}

void Timeline::clearMarker() { }

void Timeline::goToMarker(bool forward)
{
    if (!m_log || !m_preview)
        return;
    const Media::Timecode time = now();
    if (time.isNull())
        return;
    Media::Timecode best;
    for (int row = 0; row < m_log->count(); ++row) {
        const Media::Timecode in = m_log->at(row).in();
        if (in.isNull() || in.frameRate() != time.frameRate())
            continue;
        const bool beyond = forward ? time < in : in < time;
        if (beyond && (best.isNull() || (forward ? in < best : best < in)))
            best = in;
    }
    if (!best.isNull())
        m_preview->seek(best);
}
