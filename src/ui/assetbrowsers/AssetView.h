#pragma once

#include "media/core/AspectRatio.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/entries/AssetEntry.h"
#include "records/logentries/LogEntryData.h"
#include "records/searchdescription/SearchDescription.h"
#include "records/searchresults/SearchResults.h"
#include "records/users/AppsAndFeatures.h"
#include "ui/assetdelete/AssetDelete.h"
#include "ui/textzoom/TextZoom.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QSet>

#include <functional>

class AssetDataStore;
class AssetScanData;
namespace AssetIO {
class AssetMetaData;
struct ImportOptions;
} // namespace AssetIO
class ModalCalls;
class QMenu;

// The rows of one asset store in one of five view modes (details table, thumbnail tiles, list,
// capture tree, folder tree): the item model of the mode over the store, sorted through the
// browser sort model, with the selection, activation, select-all, a header menu that hides and
// shows table columns, the current template's sort order and a refresh when files change. The
// view owns the store it was last given. GUI thread only.
class AssetView : public QFrame, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    class MediaViewPrivate;

    explicit AssetView(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AssetView() override;

    // Deletes the store held before; null leaves a model over no store.
    void setStore(AssetDataStore *store);
    AssetDataStore *store() const;
    // The store's refresh, when the view is enabled and has a store and a model.
    void refresh();
    // Modes 0, 1, 2, 4 and 5; any other value shows no model.
    void setViewMode(MediaMetaDataModel::ViewMode mode);
    MediaMetaDataModel::ViewMode viewMode() const;
    // Only the width counts: the edge length of the thumbnails.
    void setThumbnailSize(QSize size);
    // While held (the thumbnails' slider dragged), the items are shown at the new size from the
    // pictures they have; once let go, those smaller than shown are read again, once.
    void holdPictureSize(bool held);
    void setAspectRatio(const Media::AspectRatio &ratio);
    // The table's header state in mode 0, the tree's in the others.
    QByteArray headerState() const;
    // Whether the header of the current mode has columns a layout can be put on.
    bool hasHeaderColumns() const;
    // An empty state gives the default widths of the first four columns.
    void setHeaderState(const QByteArray &state);
    void setDragDropMode(QAbstractItemView::DragDropMode mode);
    // The entry of the current index; an empty entry when there is none.
    AssetEntry selectedEntry() const;
    // One per selected row, in row order; entries no longer valid are left out.
    QList<AssetEntry> selectedEntries() const;
    Search::SortDescription sortingBy() const;
    // The header's column menu as the user gets it, not yet shown; null outside the table mode
    // or without a model. The caller owns it.
    QMenu *columnMenu() const;
    // The context menu over the selection as the user gets it, not yet shown; null for an empty
    // selection. The caller owns it.
    QMenu *contextMenu();
    // The menu and the dialogs it opens run through these (the real ones when null).
    void setModalCalls(ModalCalls *calls);
    // Whether the user has a feature; the admin session's answer unless set.
    void setFeatureCheck(const std::function<bool(Qorm::Feature)> &check);
    // The user's delete rights and known media spaces; the sessions' unless set.
    void setDeleteRights(const std::function<DeleteRights()> &rights);
    // Sends a single-asset scan request; on a worker thread through the scan client unless set.
    void setScanSender(const std::function<void(const AssetScanData &)> &sender);
    // Fetches a capture's log entries for an export, on a worker thread; the metadata service's
    // unless set.
    void setLogEntryFetch(const std::function<QList<Qorm::LogEntryData>(int captureId)> &fetch);
    // Imports the log entries and markers of an imported file into the logging panel's entry,
    // and calls done once that import has ended (perhaps later, from the event loop); nothing is
    // imported there unless set. The import dialog stays open, showing the work, until the last
    // entry's has ended.
    using LogImport = std::function<void(
        const AssetIO::AssetMetaData &, const AssetIO::ImportOptions &, const std::function<void()> &done)>;
    void setLogImport(const LogImport &import);

    bool increaseFontSize() override;
    bool decreaseFontSize() override;

signals:
    void entryChosen(AssetEntry entry);
    void sortIndicatorChanged(int column, Qt::SortOrder order);
    void search(Search::Description description);
    void openEntryInProject(AssetEntry entry);
    void openCaptures(QSet<int> captureIDs);

private:
    MediaViewPrivate *d;
};
