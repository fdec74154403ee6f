/*
 * Shows the captures of the ingest servers as tiles and keeps them up to date. A refresh reads the
 * servers' lists in a worker thread; the GUI thread then sorts the result, rebuilds the model
 * items and restores the earlier choice. A timer queues picture requests, whose results come back
 * through the shared store and are set on the matching tiles. Row n of the model stands for entry
 * n of the sorted list, so a new list must be followed at once by a rebuild of the items.
 */
#include "app/capture/CaptureView.h"

#include "LibraryLogging.h"
#include "app/capture/CaptureViewItemDelegate.h"
#include "app/capture/CaptureViewPrivate.h"
#include "app/capture/GetCaptureThumbnailOp.h"

#include "ingest/servers/Servers.h"
#include "ui/sessions/AdminServer.h"
#include "util/async/Queue.h"
#include "util/core/CheckedConnect.h"
#include "util/core/RichText.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStandardItemModel>
#include <QtConcurrent>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// A request unanswered for this many passes is made anew.
const int pendingPassesAtMost = 19;
// Taken off the tile height for the text below the picture: a tile 120 high leaves 100 for the
// icon.
const int labelHeight = 20;

// Built on first use, so it does not depend on the order in which static objects of other source
// files are constructed.
const Settings::Key &refreshIntervalKey()
{
    static const Settings::Key key("refresh-thumbnail-interval");
    return key;
}

// Every server's captures, joined in the order of the servers; run off the GUI thread. The servers
// are asked all at once, one thread each (every client is the caller's own, used by that thread
// alone), so a refresh takes as long as the slowest answer rather than the sum of them.
CaptureDescriptionList readCaptures(const Ingest::Servers::ClientList &clients)
{
    // One element per server, sized before a thread starts: each thread writes only its own
    // element, so no lock is needed and the vector never moves under them.
    std::vector<CaptureDescriptionList> lists(size_t(clients.size()));
    std::vector<std::thread> readers;
    // Starts at 1 because the calling thread reads server 0 itself, after the others have been
    // started: three servers take two extra threads.
    for (int i = 1; i < clients.size(); ++i)
        readers.emplace_back([&lists, &clients, i] { lists[size_t(i)] = clients.at(i)->getCaptureDescriptions(); });
    if (!clients.isEmpty())
        lists[0] = clients.first()->getCaptureDescriptions();
    // The threads refer to the local lists, so they must all have ended before the lists are
    // joined or go out of scope.
    for (std::thread &reader : readers)
        reader.join();
    CaptureDescriptionList captures;
    for (const CaptureDescriptionList &list : lists)
        captures.append(list);
    return captures;
}

// Queues left by views gone while a request of theirs ran. Each goes once that request returns;
// those still there when the application object goes (no event loop is left to delete them) are
// ended then, so that no request outlives it.
QList<QPointer<Async::Queue>> &leftQueues()
{
    // A QPointer turns null by itself when its queue is deleted, so an entry never dangles.
    static QList<QPointer<Async::Queue>> queues;
    return queues;
}

void endLeftQueues()
{
    // The list is copied and emptied before the deletes, so the loop walks a list that nothing
    // else can change. Queues already gone are null here, and deleting null does nothing.
    const QList<QPointer<Async::Queue>> queues = leftQueues();
    leftQueues().clear();
    for (const QPointer<Async::Queue> &queue : queues)
        delete queue.data();
}

void leaveQueue(Async::Queue *queue)
{
    // The static initialiser registers the post routine once, with the first queue left, however
    // many views go after it.
    static const bool routineAdded = [] {
        qAddPostRoutine(endLeftQueues);
        return true;
    }();
    Q_UNUSED(routineAdded);
    QList<QPointer<Async::Queue>> &queues = leftQueues();
    // Entries whose queue has deleted itself meanwhile equal a null pointer; dropping them keeps
    // the list from growing with each view closed.
    queues.removeAll(QPointer<Async::Queue>());
    queues.append(queue);
}

// Reads back the job id that rebuildItems() stores as text in the item. A null item gives a null
// id, which callers treat as a tile that cannot be recognised again.
QUuid jobOf(const QStandardItem *item)
{
    return item ? QUuid(item->data(Qt::UserRole).toString()) : QUuid();
}

} // namespace

CaptureView::CaptureViewPrivate::CaptureViewPrivate(CaptureView *owner)
    : QObject(owner)
    , view(owner)
    , model(new QStandardItemModel(this))
    , delegate(new CaptureViewItemDelegate(this))
{
    delegate->enableClassicMode(true);
    view->setItemDelegate(delegate);
    view->setViewMode(QListView::IconMode);
    view->setWrapping(true);
    view->setTextElideMode(Qt::ElideMiddle);
    view->setResizeMode(QListView::Adjust);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setIconSize(QSize(size.width(), size.height() - labelHeight));
    view->setSpacing(4);

    checked_connect(Ingest::Servers::instance(), SIGNAL(serversChanged()), this, SLOT(onServersChanged()));
    checked_connect(Admin::Server::instance(), SIGNAL(loggedInChanged(bool)), this, SLOT(onLoggedInChanged()));
    checked_connect(Ingest::Servers::instance(), SIGNAL(recordingJobsChanged()), this, SLOT(onJobChanged()));

    // Made without a parent because the queue may have to outlive this object; the destructor
    // decides how it ends.
    thumbnailQueue = new Async::Queue;
    connect(thumbnailQueue, &Async::Queue::opFinished, this, &CaptureViewPrivate::onGetCapturesOpFinished);
    listWatcher = new QFutureWatcher<CaptureDescriptionList>(this);
    // The watcher lives in the GUI thread, so the result is applied there although the list was
    // read in another thread.
    connect(listWatcher, &QFutureWatcherBase::finished, this, [this] { applyCaptures(listWatcher->result()); });

    // In milliseconds, one second unless set otherwise. With zero or less no timer runs, and
    // pictures are requested only after a list has been read or when the view is asked to.
    const int interval = Settings::instance()->value(refreshIntervalKey(), 1000).toInt();
    if (interval > 0) {
        thumbnailTimer.setInterval(interval);
        checked_connect(&thumbnailTimer, SIGNAL(timeout()), this, SLOT(onRefreshThumbnails()));
        thumbnailTimer.start();
    }
    // There are no tiles to make yet, but this puts the model into the view, which thereby gets
    // its selection model.
    rebuildItems();
}

CaptureView::CaptureViewPrivate::~CaptureViewPrivate()
{
    thumbnailTimer.stop();
    // Closed before the queue is ended or left, so that requests still waiting find the store
    // closed when their turn comes.
    store->close();
    // An idle queue ends at once. One with a request under way is left to delete itself when
    // that request has returned; the requests after it are not made. A capture list still being
    // read is dropped when it comes.
    if (store->outstanding() == 0) {
        delete thumbnailQueue;
    } else {
        thumbnailQueue->leave();
        leaveQueue(thumbnailQueue);
    }
    thumbnailQueue = nullptr;
}

// Compares by channel, then first source name, then clip name; a key counts only when both
// captures have it and it differs. Channel 0 comes before channel 2, but a capture without a
// channel (-1) is compared with either by source or clip name.
bool CaptureView::CaptureViewPrivate::comesBefore(const CaptureDescription &a, const CaptureDescription &b)
{
    if (a.channel != -1 && b.channel != -1 && a.channel != b.channel)
        return a.channel < b.channel;
    if (!a.sourceNames.isEmpty() && !b.sourceNames.isEmpty() && a.sourceNames.first() != b.sourceNames.first())
        return QString::localeAwareCompare(a.sourceNames.first(), b.sourceNames.first()) < 0;
    return QString::localeAwareCompare(a.clipName, b.clipName) < 0;
}

// Channels count from 0 and are shown from 1, so channel 0 reads "Channel 1". A capture without a
// source or channel leaves the text empty and falls back to its clip name.
QString CaptureView::CaptureViewPrivate::labelText(const CaptureDescription &capture) const
{
    QString text;
    switch (label) {
    case CaptureView::SourceLabel:
        text = capture.sourceNames.isEmpty() ? QString() : capture.sourceNames.first();
        break;
    case CaptureView::ChannelLabel:
        if (capture.channel != -1)
            text = QStringLiteral("Channel %1").arg(capture.channel + 1);
        break;
    default:
        text = capture.clipName;
        break;
    }
    return text.isEmpty() ? capture.clipName : text;
}

void CaptureView::CaptureViewPrivate::connectSignals()
{
    // Without this a repeated call would make each signal arrive twice.
    disconnectSignals();
    m_dataChangedConnection = connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &) { onDataChanged(topLeft); });
    if (QItemSelectionModel *selection = view->selectionModel()) {
        m_currentChangedConnection = connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { onSelectionChanged(current); });
    }
}

// Called before the code itself changes items or selection, so that the slots do not announce
// half-finished states; announceChanges() reports the outcome afterwards. Cutting a connection
// that was never made does no harm.
void CaptureView::CaptureViewPrivate::disconnectSignals()
{
    QObject::disconnect(m_dataChangedConnection);
    QObject::disconnect(m_currentChangedConnection);
}

CaptureDescription CaptureView::CaptureViewPrivate::currentCapture() const
{
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return CaptureDescription();
    const QModelIndex current = selection->currentIndex();
    qCDebug(lcLibrary) << "CaptureView: current:" << current;
    // The row is used directly as an index into the sorted list, hence the bound check. Callers
    // get an empty capture when nothing is current.
    if (!current.isValid() || current.row() >= captures.size())
        return CaptureDescription();
    return captures.at(current.row());
}

CaptureDescriptionList CaptureView::CaptureViewPrivate::checkedCaptures() const
{
    CaptureDescriptionList checked;
    for (int row = 0; row < model->rowCount() && row < captures.size(); ++row) {
        if (model->item(row)->checkState() == Qt::Checked)
            checked.append(captures.at(row));
    }
    return checked;
}

// Chosen means the ticked tiles, or in classic mode the single current one. With nothing current
// the result is an empty list, not a list holding one empty capture, so that it compares equal to
// "nothing chosen".
CaptureDescriptionList CaptureView::CaptureViewPrivate::chosenCaptures() const
{
    if (!classicMode)
        return checkedCaptures();
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection || !selection->currentIndex().isValid() || selection->currentIndex().row() >= captures.size())
        return {};
    return {currentCapture()};
}

// The caller takes chosen and preview before it changes anything; each signal goes out only if the
// value now differs from that. A refresh that brings back an equal choice is therefore silent.
void CaptureView::CaptureViewPrivate::announceChanges(const CaptureDescriptionList &chosen,
    const CaptureDescription &preview, const char *chosenText, const char *previewText)
{
    const CaptureDescriptionList nowChosen = chosenCaptures();
    if (nowChosen != chosen) {
        qCDebug(lcLibrary) << chosenText;
        emit view->selectedCapturesChanged(nowChosen);
    }
    const CaptureDescription nowPreview = currentCapture();
    if (nowPreview != preview) {
        qCDebug(lcLibrary) << previewText;
        emit view->previewCaptureChanged(nowPreview);
    }
}

// Pictures are carried over by job id, so known tiles do not go blank until their next thumbnail.
// Ticks and the current tile are not kept: applyCaptures() saves them before the call and restores
// them after it.
void CaptureView::CaptureViewPrivate::rebuildItems()
{
    QHash<QUuid, QPixmap> pictures;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStandardItem *item = model->item(row);
        const QUuid job = jobOf(item);
        const QPixmap picture = qvariant_cast<QPixmap>(item->data(Qt::DecorationRole));
        if (!job.isNull() && !picture.isNull())
            pictures.insert(job, picture);
    }
    model->clear();
    for (const CaptureDescription &capture : qAsConst(captures)) {
        auto *item = new QStandardItem(labelText(capture));
        const auto saved = pictures.constFind(capture.jobId);
        if (saved != pictures.constEnd())
            item->setData(saved.value(), Qt::DecorationRole);
        item->setData(capture.jobId.toString(), Qt::UserRole);
        // The server names the sources: shown as written.
        item->setToolTip(RichText::fromPlain(capture.sourceNames.join(QStringLiteral(", "))));
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Added only when complete: an item outside a model raises no dataChanged, which would
        // otherwise be taken for a tick by the user.
        model->appendRow(item);
    }
    // Setting a model gives the view a new selection model and would leave the connections on the
    // old one, so it is done only once.
    if (view->model() != model)
        view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Only one read runs at a time. A call during a read just sets refreshAgain, so five such calls
// lead to a single further read, which applyCaptures() starts. A hidden view reads nothing.
void CaptureView::CaptureViewPrivate::refresh()
{
    if (!view->isVisible())
        return;
    if (refreshing) {
        refreshAgain = true;
        return;
    }
    qCDebug(lcLibrary) << "CaptureView: refreshJobs";
    setRefreshing(true);
    // QtConcurrent::run copies the client list, so the worker does not refer to a temporary of
    // this function.
    listWatcher->setFuture(QtConcurrent::run(readCaptures, Ingest::Servers::instance()->JSONServers()));
}

void CaptureView::CaptureViewPrivate::setRefreshing(bool now)
{
    refreshing = now;
    // The tiles stay usable meanwhile; the cursor tells that they are being read again.
    if (now)
        view->viewport()->setCursor(Qt::BusyCursor);
    else
        view->viewport()->unsetCursor();
}

void CaptureView::CaptureViewPrivate::applyCaptures(CaptureDescriptionList read)
{
    // Must come before the refresh() at the end, which would otherwise take this read for one
    // still running.
    setRefreshing(false);
    // Taken before the list is replaced, because ticks and current index are rows of the old list.
    const CaptureDescriptionList chosen = chosenCaptures();
    const CaptureDescription preview = currentCapture();
    disconnectSignals();

    captures = std::move(read);
    qCDebug(lcLibrary) << "CaptureView: there are" << captures.size() << "jobs";
    // Stable: what a server lists cannot make an order the sort would run off the list for.
    std::stable_sort(captures.begin(), captures.end(), comesBefore);

    rebuildItems();
    refreshThumbnails();
    view->setIconSize(QSize(size.width(), size.height() - labelHeight));

    QItemSelectionModel *selection = view->selectionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QUuid job = jobOf(model->item(row));
        // A capture without a job id cannot be told from another: it keeps no choice.
        if (job.isNull())
            continue;
        // Matched by job id since rows may shift: a capture ticked in row 1 that now sorts into
        // row 3 is ticked there. One that has gone is not found and drops out of the choice.
        const bool found = std::any_of(
            chosen.begin(), chosen.end(), [&job](const CaptureDescription &capture) { return capture.jobId == job; });
        if (found && !classicMode)
            model->item(row)->setCheckState(Qt::Checked);
        if (selection && (job == preview.jobId || (classicMode && found)))
            selection->setCurrentIndex(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    connectSignals();
    announceChanges(chosen, preview, "CaptureView: selected captures changed after refresh",
        "CaptureView: preview capture changed after refresh");
    // Cleared before the call, or each read would start another. If the view has been hidden
    // meanwhile, refresh() returns at once and the wish is dropped.
    if (refreshAgain) {
        refreshAgain = false;
        refresh();
    }
}

void CaptureView::CaptureViewPrivate::refreshThumbnails()
{
    // A hidden view requests nothing; a running timer goes on and takes up the requests once the
    // view shows again.
    if (!view->isVisible() || !thumbnailQueue)
        return;
    const Ingest::Servers::ClientList clients = Ingest::Servers::instance()->JSONServers();
    for (int row = 0; row < captures.size(); ++row) {
        const CaptureDescription &capture = captures.at(row);
        if (capture.serverId.isNull() || capture.jobId.isNull())
            continue;
        const auto outstanding = pending.find(capture.captureId);
        if (outstanding != pending.end()) {
            // The count starts at 1 and grows with each pass that skips the capture: passes 1 to
            // 19 after the request skip it, and the next finds 20 and asks again. At one pass a
            // second that is about twenty seconds.
            if (outstanding.value() <= pendingPassesAtMost) {
                qCDebug(lcLibrary) << "CaptureView: request thumbnail: clip:" << capture.clipName
                                   << "already in progress (" << outstanding.value() << "retries )";
                ++outstanding.value();
                continue;
            }
            qCDebug(lcLibrary) << "CaptureView: request thumbnail: clip:" << capture.clipName
                               << "already in progress for too long; will be discarded";
        }
        auto *op = new GetCaptureThumbnailOp(capture, clients, store);
        // Overwrites an old count, so a renewed request starts again at 1.
        pending.insert(capture.captureId, 1);
        // Counted before the queue gets the request, which may run in another thread straight
        // away; the count must not fall before it has risen.
        store->requestSubmitted();
        thumbnailQueue->submitOp(op);
    }
}

// Works in classic mode only, and ignores a row out of range or already current. The signals are
// off while selection and ticks move, so the change is announced once and not tile by tile.
void CaptureView::CaptureViewPrivate::setSelectedCapture(int row)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (!classicMode || row < 0 || row >= captures.size() || row >= model->rowCount() || !selection)
        return;
    if (selection->currentIndex().isValid() && selection->currentIndex().row() == row)
        return;
    const CaptureDescriptionList chosen = chosenCaptures();
    const CaptureDescription preview = currentCapture();
    disconnectSignals();
    selection->clearSelection();
    selection->setCurrentIndex(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The ticks follow the selected row because CaptureView::selectedCaptures() reads the ticks in
    // classic mode too.
    for (int other = 0; other < model->rowCount(); ++other)
        model->item(other)->setCheckState(other == row ? Qt::Checked : Qt::Unchecked);
    connectSignals();
    announceChanges(chosen, preview, "CaptureView: selected captures changed after refresh",
        "CaptureView: preview capture changed after refresh");
}

// The signals are left connected here: if a tile was current, onSelectionChanged() announces an
// empty preview, and in classic mode an empty choice. Ticks stay as they are.
void CaptureView::CaptureViewPrivate::clearSelection()
{
    QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return;
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    selection->clearSelection();
}

void CaptureView::CaptureViewPrivate::onLoggedInChanged()
{
    refresh();
}

void CaptureView::CaptureViewPrivate::onServersChanged()
{
    refresh();
}

void CaptureView::CaptureViewPrivate::onJobChanged()
{
    refresh();
}

// Outside classic mode a change of item data is taken for a tick, so code that alters items for
// another reason must disconnect first. A tick with no current tile also makes that tile current,
// which in turn announces its preview.
void CaptureView::CaptureViewPrivate::onDataChanged(const QModelIndex &index)
{
    if (classicMode)
        return;
    qCDebug(lcLibrary) << "CaptureView: data changed";
    emit view->selectedCapturesChanged(checkedCaptures());
    QItemSelectionModel *selection = view->selectionModel();
    if (selection && !selection->currentIndex().isValid())
        selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CaptureView::CaptureViewPrivate::onSelectionChanged(const QModelIndex &current)
{
    qCDebug(lcLibrary) << "CaptureView: selection changed:" << current;
    const CaptureDescription capture = currentCapture();
    // In classic mode the current tile is the choice as well, so the choice is announced before
    // the preview; otherwise moving between tiles leaves the ticked choice alone.
    if (classicMode) {
        CaptureDescriptionList chosen;
        if (current.isValid() && current.row() < captures.size())
            chosen.append(capture);
        emit view->selectedCapturesChanged(chosen);
    }
    emit view->previewCaptureChanged(capture);
}

void CaptureView::CaptureViewPrivate::onRefreshThumbnails()
{
    refreshThumbnails();
}

// Empties the store whichever request ended, so one call may apply several pictures and a later
// one find none. A request that brought no picture keeps its pending entry until
// refreshThumbnails() has counted it out.
void CaptureView::CaptureViewPrivate::onGetCapturesOpFinished(Async::Op *)
{
    int applied = 0;
    CaptureThumbnail thumbnail;
    while (store->takeThumbnail(thumbnail)) {
        const int id = thumbnail.capture.captureId;
        pending.remove(id);
        if (!thumbnail.picture.isNull()) {
            // Setting the picture raises dataChanged, which onDataChanged() would announce as a
            // changed choice.
            QObject::disconnect(m_dataChangedConnection);
            for (int row = 0; row < captures.size() && row < model->rowCount(); ++row) {
                const CaptureDescription &capture = captures.at(row);
                // Searched by capture id because the list may have been replaced since the
                // request; a picture whose capture has gone is dropped.
                if (!capture.serverId.isNull() && !capture.jobId.isNull() && capture.captureId == id) {
                    // The pixmap is made here, in the GUI thread.
                    model->item(row)->setData(QPixmap::fromImage(thumbnail.picture), Qt::DecorationRole);
                    break;
                }
            }
            m_dataChangedConnection = connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &) { onDataChanged(topLeft); });
            ++applied;
        }
        if (applied >= 2)
            qCDebug(lcLibrary) << "thumbnails updated:" << applied << "pending:" << pending;
    }
}

// d is not yet set while the private constructor runs, so that constructor must not call a method
// of the view that goes through d.
CaptureView::CaptureView(QWidget *parent)
    : QListView(parent)
    , d(new CaptureViewPrivate(this))
{
}

CaptureView::~CaptureView()
{
    // The private object is a child; deleting it here lets go of the thumbnail queue while the
    // view is still whole.
    delete d;
    d = nullptr;
}

void CaptureView::refresh()
{
    d->refresh();
}

bool CaptureView::isRefreshing() const
{
    return d->refreshing;
}

void CaptureView::refreshThumbnails()
{
    d->refreshThumbnails();
}

void CaptureView::enableClassicMode(bool enable)
{
    // The mode is held both here and in the delegate, and the two must change together.
    d->classicMode = enable;
    d->delegate->enableClassicMode(enable);
}

void CaptureView::setCaptureLabel(CaptureLabel label)
{
    if (label == d->label)
        return;
    d->label = label;
    // The text is written into the items when they are made, so another kind of label needs new
    // items.
    d->rebuildItems();
}

void CaptureView::setSelectedCapture(int row)
{
    d->setSelectedCapture(row);
}

void CaptureView::clearSelection()
{
    d->clearSelection();
}

CaptureDescriptionList CaptureView::selectedCaptures() const
{
    return d->checkedCaptures();
}
