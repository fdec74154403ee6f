#include "LoggingModel.h"

#include "LibraryLogging.h"
#include "LogDataProviderInterface.h"
#include "LogDragPayloads.h"
#include "LoggingModelPrivate.h"

#include "interchange/nle/NLE.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragFileSteps.h"
#include "model/dragexport/DragKeys.h"
#include "model/markers/MarkerDefaults.h"
#include "model/preview/PreviewInterface.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/SequenceEntry.h"

#include <QFileInfo>
#include <QMimeData>

#include <memory>

namespace Logging {

namespace {

const char UriList[] = "text/uri-list";
// The width a preview picture is scaled to when it stands in for a dropped range's picture.
const int PreviewPictureWidth = 300;

QString format(const char *name)
{
    return QString::fromLatin1(name);
}

// The entry a dropped log-entry record stands for: by its database id when the record names one,
// else by its range and name.
LogListEntry *draggedEntry(const QList<LogListEntry *> &entries, const LogEntryRecord &record)
{
    for (LogListEntry *logged : entries) {
        if (record.logEntryId != -1) {
            if (logged->databaseID() == record.logEntryId)
                return logged;
        } else if (logged->in() == record.start && logged->out() == record.end && logged->name() == record.name) {
            return logged;
        }
    }
    return nullptr;
}

// Gives the dragged entry the sort key of the drop row; the local ids of the entries whose key
// changed, or nothing when the drop changes no order.
QList<int> reorder(const QList<LogListEntry *> &entries, LogListEntry *dragged, int row)
{
    QList<int> changed;
    if (row == -1 || row == entries.size()) {
        int largest = -1;
        for (const LogListEntry *logged : entries)
            largest = qMax(largest, logged->sort());
        if (largest == dragged->sort())
            return changed;
        dragged->setSort(largest + 1);
    } else {
        LogListEntry *target = entries.at(row);
        const int sort = target->sort();
        // The target's own key is raised when the walk reaches it; later entries compare with that.
        for (LogListEntry *logged : entries) {
            if (logged->sort() >= target->sort()) {
                logged->setSort(logged->sort() + 1);
                changed << logged->id();
            }
        }
        dragged->setSort(sort);
    }
    if (!changed.contains(dragged->id()))
        changed << dragged->id();
    return changed;
}

// The project folder Final Cut Pro takes log entries in: one clip range each.
Qorm::Projects::FolderStructure fcpStructure(const QList<Qorm::SequenceEntry> &entries)
{
    Qorm::Projects::FolderStructure structure;
    for (const Qorm::SequenceEntry &entry : entries) {
        Qorm::Projects::FolderStructureItem item;
        item.clip = entry.clip();
        item.in = entry.start();
        item.out = entry.end();
        item.name = entry.name();
        item.comment = entry.comment();
        structure.items << item;
    }
    return structure;
}

} // namespace

QStringList LoggingModel::mimeTypes() const
{
    QStringList types {format(DragMime::ClipMarkInOut), format(DragMime::LogEntryList)};
    if (m_impl->acceptFileDrops)
        types << format(UriList);
    return types;
}

QMimeData *LoggingModel::mimeData(const QModelIndexList &indexes) const
{
    qCDebug(lcLibrary) << "mime data:";
    // Each row once, through its first cells, whichever columns are selected.
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (!index.isValid() || index.model() != this)
            continue;
        if (index.column() != ColumnNumber && index.column() != ColumnDatabaseID)
            continue;
        const int row = index.row();
        if (!rows.contains(row) && m_impl->rowIsDragable(row))
            rows << row;
    }
    if (m_impl->sequences.isEmpty())
        return nullptr;

    const bool alt = DragKeys::modifiers().testFlag(Qt::AltModifier);
    const bool finalCut = NLE::preferredNLE() == NLE::FinalCutNLE;
    const bool interchangeFiles = !alt && !finalCut;
    qCDebug(lcLibrary) << "rows:" << rows;

    DragExportAccess &exporter = DragExportAccess::instance();
    QList<Qorm::SequenceEntry> dragged;
    QList<int> clipIDs;
    QList<int> logIDs;
    // The interchange files; read on a worker, written when read.
    QList<DragFileStep> pending;
    for (int row : qAsConst(rows)) {
        const LogListEntry *logged = m_impl->entries.value(row, nullptr);
        if (!logged)
            continue;
        const Qorm::ClipPtr clip = m_impl->clipForEntry(logged);
        if (!clip || !clip->isValid())
            continue;
        const QString name = logged->name();
        const QString comment = logged->comments();
        if (logged->haveDatabaseID()) {
            clipIDs << clip->clipID();
            logIDs << logged->databaseID();
        }
        const ClipSpanList spans = m_impl->decomposeEntry(logged);
        for (const ClipSpan &span : spans) {
            if (!span.clip || span.start.isNull() || span.end.isNull())
                continue;
            if (interchangeFiles) {
                pending << DragFileStep::of(
                    exporter.pendingLogClipFile(span.clip, logged->databaseID(), span.start, span.end, name, comment),
                    QStringLiteral("Created a subclip file:"),
                    QStringLiteral("Failed to create a subclip file for: %1").arg(clip->clipName()));
            }
            Qorm::SequenceEntry piece(span.clip, span.start, span.end, name, logged->thumbnail(), comment);
            // A row only shown holds no picture of its own (its row's is kept at the row's size):
            // the drag hands on the one stored, read as the record's.
            piece.setThumbnailID(logged->thumbnailToFetch());
            piece.setLogEntryID(logged->databaseID());
            dragged << piece;
        }
    }

    std::unique_ptr<PendingDragData> data;
    if (!dragged.isEmpty()) {
        if (!alt && finalCut)
            pending << DragFileStep::of(exporter.pendingProjectFile(fcpStructure(dragged)), QString(),
                QStringLiteral("Failed to create a project file for log entries multi-drag"));
        data.reset(new PendingDragData);
        // The pictures are encoded on workers while the drag goes on, or when a drop asks first.
        data->setPayload(format(DragMime::LogEntryList), logEntryListPayload(dragged));
        // The preview plays one stored entry: a drag of several names none.
        if (clipIDs.size() == 1 && logIDs.size() == 1)
            data->setData(format(DragMime::PreviewLogId), writePreviewLogId({clipIDs.first(), logIDs.first()}));
    }

    if (alt) {
        // The page and its pictures are written on a worker too.
        DragFileStep page
            = DragFileStep::of(exporter.pendingHTMLFile(this, indexes, QString(), DragExportAccess::ExportThumbnails),
                QStringLiteral("Created a html file:"), QStringLiteral("Failed to create a html file"));
        page.failedIsWarning = true;
        pending << page;
        if (!data)
            data.reset(new PendingDragData);
    }
    // Rows are never offered as plain text: this system does not allow plain-text drags.

    // The drag starts meanwhile; the files join the data once read, unless the drag has ended.
    if (data)
        startDragFiles(data.get(), pending);
    return data.release();
}

bool LoggingModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &)
{
    qCDebug(lcLibrary) << "LoggingModel::dropMimeData:" << data << row;
    if (m_impl->isReadOnly() || !data)
        return false;

    const QString listFormat = format(DragMime::LogEntryList);
    const QString rangeFormat = format(DragMime::ClipMarkInOut);
    const bool entryData = data->hasFormat(rangeFormat) || data->hasFormat(listFormat);
    if (!entryData) {
        if (m_impl->acceptFileDrops && data->hasUrls()) {
            emit filesDropped(data->urls());
            return true;
        }
        return false;
    }

    if (m_impl->dragReorder && data->hasFormat(listFormat)) {
        // Other programs drop too: a payload whose head does not read is refused. Only the first
        // record counts, and not its picture.
        LogEntryRecord first;
        if (!readFirstLogEntry(data, &first))
            return false;
        LogListEntry *dragged = draggedEntry(m_impl->entries, first);
        if (!dragged || row < -1 || row > m_impl->entries.size())
            return false;
        const QList<int> changed = reorder(m_impl->entries, dragged, row);
        if (changed.isEmpty())
            return false;
        // Only the order on screen changes: nothing is stored.
        for (int id : changed) {
            const int changedRow = m_impl->rowOfEntry(id);
            emit dataChanged(index(changedRow, 0), index(changedRow, ColumnColor));
        }
        return true;
    }

    if (!data->hasFormat(rangeFormat))
        return false;
    ClipMarkInOut range;
    if (!readClipMarkInOut(data->data(rangeFormat), &range))
        return false;
    qCDebug(lcLibrary) << "Timecodes:" << range.in << range.out;
    if (m_impl->sequences.isEmpty()) {
        qCDebug(lcLibrary) << " - no sequence we can add to";
        return false;
    }
    if (range.in.isNull() || range.out.isNull())
        return false;

    QImage picture = range.picture;
    if (picture.isNull() && m_impl->previewInterface) {
        const QImage shown = m_impl->previewInterface->getImage();
        if (!shown.isNull())
            picture = shown.scaledToWidth(PreviewPictureWidth, Qt::SmoothTransformation);
    }
    const bool immediate = m_impl->dataProvider && m_impl->dataProvider->preferImmediateUpdates();

    for (int existing = 0; existing < m_impl->entries.size(); ++existing) {
        LogListEntry *logged = m_impl->entries.at(existing);
        if (logged->in() != range.in || logged->out() != range.out)
            continue;
        // A range without any picture leaves the entry's own picture alone rather than wiping it.
        if (!picture.isNull()) {
            logged->setThumbnail(picture);
            if (immediate)
                m_impl->onTimeout();
            const QModelIndex thumb = index(existing, ColumnThumb);
            emit dataChanged(thumb, thumb);
        }
        return true;
    }

    LogListEntry *created = m_impl->createEntry(picture, QString(), range.in, range.out, Markers::defaultMarkerText(),
        Markers::defaultMarkerColor(), 3, QMap<QString, QVariant>(), -1);
    const int last = m_impl->entries.size();
    beginInsertRows(QModelIndex(), last, last);
    m_impl->appendEntry(created);
    if (immediate)
        m_impl->onTimeout();
    endInsertRows();
    m_impl->onEntryAdded(created);
    return true;
}

void LoggingModel::setPreviewInterface(PreviewInterface *preview)
{
    m_impl->previewInterface = preview;
}

void dragFCPEntries(QList<QUrl> *urls, const QList<Qorm::SequenceEntry> &entries)
{
    const QFileInfo file = DragExportAccess::instance().createProjectFile(fcpStructure(entries));
    if (file.exists()) {
        if (urls)
            *urls << QUrl::fromLocalFile(file.absoluteFilePath());
    } else {
        qCDebug(lcLibrary) << "Failed to create a project file for log entries multi-drag";
    }
}

} // namespace Logging
