#pragma once

#include "LoggingModelItemDelegate.h"
#include "Panel.h"

#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"
#include "records/logentries/LogEntryData.h"

#include <QByteArray>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QModelIndexList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTableView>
#include <QUrl>

#include <functional>

class HeaderHold;

class QShortcut;

class QVBoxLayout;

class Logging::Panel::PanelPrivate : public QObject
{
    Q_OBJECT

public:
    PanelPrivate(Panel *owner, QWidget *host);
    ~PanelPrivate() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Import: records wait for the shown sequence's stored entries, which decide what is there
    // already; in the order given.
    struct WaitingImport
    {
        Qorm::SequencePtr sequence;
        QList<Qorm::LogEntryData> records;
        AssetIO::ImportOptions options;
        bool markers = false;
        std::function<void()> done;
    };
    void importWhenRead(WaitingImport import);
    // Imports those waiting whose entries are read; those for a sequence no longer shown import
    // nothing and say so. From the event loop: it may ask the user.
    void scheduleWaitingImports();
    void runWaitingImports();

    // Layout and header.
    void applyColumnLayout();
    void ensureSortingEnabled();
    // The header's state, stored unless the header is being restored.
    QByteArray saveHeaderState();
    // Stored with the sections of the kept state the table does not have now, once the settings
    // have been read.
    void storeHeaderState(const QByteArray &state);
    void keepHeaderState(const QByteArray &state);
    // A state of the same columns whole; of other columns, the columns both have.
    void restoreHeader(const QByteArray &state);
    void hideProgramsColumns();
    // Columns a template adds take the kept state's layout for them.
    void onSectionCountChanged(int oldCount, int newCount);
    // The settings the header state was read from had not answered: what they keep is restored.
    void onSettingsArrived();
    int sectionWidth(Logging::Column column) const;
    bool hasSection(Logging::Column column) const;
    void resizeToSectionWidth(Logging::Column column);
    void resizeTimeColumns();
    // The row height a thumbnail of the thumbnail column's width gives, at least 40.
    int thumbnailRowHeight() const;
    void updateRowHeights();
    // Tells the model the size its rows show pictures at.
    void updatePictureSize();
    void fitCommentRows();
    // A comment row is as tall as its wrapped text, up to a few lines, and at least the
    // thumbnail's height.
    void fitRowHeight(Logging::Column column, int tableRow, const QVariant &value);
    QList<int> highlightRows() const;
    void connectHeader(QHeaderView *header);
    void holdPictureSizeOn(QHeaderView *header);
    void installDelegate(Logging::LoggingModelItemDelegate *given);

    // Binding.
    void bindSequence();
    // The list of the shown single sequence (empty when none).
    QList<Qorm::SequencePtr> singleSequenceList() const;
    void giveModel(const QList<Qorm::SequencePtr> &sequences);

    // Selection.
    QModelIndex selectedIndex(Logging::Column column) const;
    void selectRow(int tableRow);
    QModelIndexList selectedSourceIndexes(Logging::Column column) const;
    Logging::LogListEntryList selectedEntries() const;
    // The table row of a model row; -1 when it is not shown.
    int tableRow(int modelRow) const;
    // The table row of the single selected entry; -1 when none or not shown.
    int selectedEntryTableRow(bool warn) const;
    // The model row of the single selected row; -1 when none or several.
    int selectedModelRow() const;

    // Editing.
    bool sequenceShown() const;
    // Edits go through the panel: neither switched read-only nor showing stored sequences.
    bool editable() const;
    QModelIndex targetCell(int id, Logging::Column column) const;
    QImage previewThumbnail() const;
    // The entry's thumbnail is the preview's picture now, or, while the preview shows none, the
    // picture at its in point once the preview shows that, or once the preview's reader has read
    // it when the preview opened elsewhere (moved on while it opened).
    void takeThumbnail(const QModelIndex &thumbCell);
    void onFrameShown();
    void onPictureRead(const Media::Timecode &time, const QImage &picture);
    // Whether a time change may go ahead; asks through the modal calls when the setting says so.
    bool confirmTimeChange() const;
    void applyEditTriggers();
    // The commands the panel pushes itself: "Add Log" at a time, "Remove Log" of an entry.
    void pushAddLog(const Media::Timecode &in);
    void pushRemoveLog(int id);

    // The form on the host widget.
    QVBoxLayout *vboxLayout = nullptr;
    QTableView *loggingTableView = nullptr;

    Logging::Panel *owner = nullptr;
    QWidget *hostWidget = nullptr;
    Logging::LoggingSortModel *sortModel = nullptr;
    Logging::LoggingModel *model = nullptr;
    Qorm::SequencePtr sequence;
    bool sequenceValid = false;
    QList<Qorm::SequencePtr> sequences;
    PreviewInterface *preview = nullptr;
    bool readOnly = false;
    bool sortingEnabled = true;
    bool dragReorder = false;
    bool selectionWasVisible = false;
    bool batchAdding = false;
    QList<int> batchAddedIDs;
    // Entries (by id) whose picture is taken once the preview shows one at their in point.
    QSet<int> thumbnailsAwaited;
    // Of those, the in point whose picture was asked of the preview's reader.
    QHash<int, Media::Timecode> thumbnailsRead;
    QSet<QString> lockedFields;
    QByteArray headerState;
    // The state last read or stored, and its sections (-1 when it is not sound): a table of fewer
    // columns keeps the layout of the others for when a template gives them again.
    QByteArray keptState;
    int keptSections = -1;
    bool headerRestored = false;
    QList<Logging::Column> hiddenColumns;
    QShortcut *deleteShortcut = nullptr;
    QMap<Logging::Column, int> sectionWidths;
    Logging::LoggingModelItemDelegate *delegate = nullptr;
    bool restoringHeader = false;
    bool resizingTimeColumns = false;
    ModalCalls *modalCalls = nullptr;
    // The shown sequence's stored entries are being read, and the entry (by the service's id) to
    // select once they are in: a found entry opened while they come.
    bool entriesLoading = false;
    int selectWhenLoaded = -1;
    QList<WaitingImport> waitingImports;
    bool waitingScheduled = false;
    bool runningWaiting = false;
    // The table lives on the host widget, which may go first.
    QPointer<QTableView> tableGuard;
    // The table's header, held while the user drags a section's edge.
    QPointer<HeaderHold> headerHold;

public slots:
    void onTemplateChanged();
    void onDeleteShortcutActivated();
    void onIncreaseFontSize();
    void onDecreaseFontSize();
    void onTableSelectionChanged();
    void onHeaderSectionClicked(int section);
    void onSelectEntryUI(Logging::LogListEntry *entry);
    void onDoubleClicked(const QModelIndex &index);
    void onSectionResized(int section, int oldSize, int newSize);
    void onSortIndicatorChanged(int section, Qt::SortOrder order);
    void onSectionMoved(int section, int oldVisual, int newVisual);
    void onSequenceValidChanged(bool valid);
    Media::AspectRatio aspectRatio();
    void onAspectRatioChanged();
    void onHighlightsChanged();
    void onModelReset();
    void onRemoteLogEntryChangeStart();
    void onRemoteLogEntryChangeEnd();
    void onCustomContextMenuRequested(const QPoint &pt);
    void onFilesDropped(const QList<QUrl> &urls);
    void onImport();
    void doImport(const QString &filePath);
    void onExport();

private:
    void setupUi();
};
