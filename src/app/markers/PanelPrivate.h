#pragma once

#include "Panel.h"

#include "model/markers/MarkersModel.h"
#include "model/markers/MarkersSortModel.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QUrl>

class QAbstractItemDelegate;
class QLabel;
class QShortcut;
class QVBoxLayout;

class Markers::Panel::PanelPrivate : public QObject
{
    Q_OBJECT

public:
    PanelPrivate(Panel *owner, QWidget *host);
    ~PanelPrivate() override;

    // Edits need a valid, writable sequence shown on a panel that is not read-only.
    bool writable() const;
    // Removals are refused by a read-only panel or a valid read-only sequence.
    bool removable() const;

    void selectRow(int viewRow);
    // The view row of that model row, or of the last when there are fewer; nothing for -1.
    void selectModelRow(int modelRow);
    // The table index of the single selected row in that column; invalid for none or several.
    QModelIndex selectedIndex(int column) const;
    Markers::MarkerListEntryList currentEntryList() const;
    void goToEntry(int direction);
    // The model cell of a setter's target: the single selected row for -1, else the marker's.
    QModelIndex targetCell(int id, int column) const;
    void importMarkerList(const QList<Qorm::OldCaptureMarker> &markers, AssetIO::ImportOptions options);
    // Markers imported while the shown sequence's are still being read wait for them, as they
    // decide what is there already; in the order given.
    struct WaitingImport
    {
        Qorm::SequencePtr sequence;
        QList<Qorm::OldCaptureMarker> markers;
        AssetIO::ImportOptions options;
    };
    // Imports those waiting once the markers are read; those for a sequence no longer shown import
    // nothing and say so. From the event loop: it may ask the user.
    void scheduleWaitingImports();
    void runWaitingImports();

    // The form on the host widget.
    QVBoxLayout *vboxLayout = nullptr;
    QTableView *loggingTableView = nullptr;
    // Under the table: that the markers could not be read, and why; hidden while they are read.
    QPointer<QLabel> unreadNote;

    Markers::Panel *panel = nullptr;
    QWidget *parentWidget = nullptr;
    Markers::MarkersModel *model = nullptr;
    Markers::MarkersSortModel *sortModel = nullptr;
    bool sequenceValid = false;
    Qorm::SequencePtr sequence;
    bool readOnly = false;
    bool importing = false;
    QList<int> importedIDs;
    QList<WaitingImport> waitingImports;
    bool waitingScheduled = false;
    bool runningWaiting = false;
    QAbstractItemDelegate *delegate = nullptr;
    QShortcut *deleteShortcut = nullptr;
    ModalCalls *modalCalls = nullptr;
    QStringList conflicts;
    // The table lives on the host widget, which may go first.
    QPointer<QTableView> tableGuard;
    // The model row selected before a reload, selected again when the markers are in.
    int rowAfterReload = -1;

public slots:
    void onDeleteShortcutActivated();
    void onModelSelectionChanged();
    void onDoubleClicked(const QModelIndex &index);
    void onSequenceValidChanged(bool b);
    void onTemplateChanged();
    void onCustomContextMenuRequested(const QPoint &pt);
    void onFilesDropped(const QList<QUrl> &urls);
    void onImport();
    void doImport(const QString &filePath);
    void onExport();
    // Another user's change met one of this user's not yet saved: told once the model has
    // settled, in one box for all that met together.
    void onMarkerConflict(const QString &message);
    // The line under the table and the table's description follow what could not be read.
    void showReadFailure();
    void showConflicts();
    // A busy cursor and a description while the markers are read.
    void onLoadingChanged(bool loading);

public:
    // Hands the shown sequence to the sort model and the model again.
    void reload();

private:
    void setupUi();
};
