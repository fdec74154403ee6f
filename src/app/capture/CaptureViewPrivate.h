#pragma once

#include "app/capture/CaptureStore.h"
#include "app/capture/CaptureView.h"

#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <memory>

class CaptureViewItemDelegate;
class QStandardItemModel;
template<typename T>
class QFutureWatcher;

namespace Async {
class Op;
class Queue;
} // namespace Async

class CaptureView::CaptureViewPrivate : public QObject
{
    Q_OBJECT

public:
    explicit CaptureViewPrivate(CaptureView *view);
    // Waits for nothing: the store is closed, and a queue with a request still running is left
    // to end on its own once that request returns.
    ~CaptureViewPrivate() override;

    // Starts reading the capture lists off the GUI thread; the tiles change when they are in.
    void refresh();
    // The second half of a refresh, on the GUI thread, with what the servers listed.
    void applyCaptures(CaptureDescriptionList read);
    void setRefreshing(bool refreshing);
    void refreshThumbnails();
    void rebuildItems();
    void setSelectedCapture(int row);
    void clearSelection();

    CaptureDescriptionList chosenCaptures() const;
    CaptureDescriptionList checkedCaptures() const;
    CaptureDescription currentCapture() const;
    QString labelText(const CaptureDescription &capture) const;

    void connectSignals();
    void disconnectSignals();
    // Steps 9 and 10 of a change made with the signals off: what differs is announced.
    void announceChanges(const CaptureDescriptionList &chosen, const CaptureDescription &preview,
        const char *chosenText, const char *previewText);

    // Order of the tiles: by channel, then first source name, then clip name.
    static bool comesBefore(const CaptureDescription &a, const CaptureDescription &b);

    CaptureView *view;
    QStandardItemModel *model;
    CaptureDescriptionList captures;
    CaptureViewItemDelegate *delegate;
    QSize size {100, 70};
    QTimer thumbnailTimer;
    bool classicMode = true;
    CaptureView::CaptureLabel label = CaptureView::ClipNameLabel;
    std::shared_ptr<CaptureStore> store = std::make_shared<CaptureStore>();
    Async::Queue *thumbnailQueue = nullptr;
    // The capture lists being read, and whether another refresh was asked for meanwhile.
    QFutureWatcher<CaptureDescriptionList> *listWatcher = nullptr;
    bool refreshing = false;
    bool refreshAgain = false;
    // The passes during which a capture's request has been outstanding, by capture id.
    QMap<int, int> pending;

public slots:
    void onLoggedInChanged();
    void onServersChanged();
    void onJobChanged();
    void onDataChanged(const QModelIndex &index);
    void onSelectionChanged(const QModelIndex &current);
    void onRefreshThumbnails();
    void onGetCapturesOpFinished(Async::Op *op);

private:
    QMetaObject::Connection m_dataChangedConnection;
    QMetaObject::Connection m_currentChangedConnection;
};
