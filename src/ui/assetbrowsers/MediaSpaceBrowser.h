#pragma once

#include "records/mediaspaces/MediaSpaceData.h"
#include "records/users/UserAndGroupData.h"

#include <QList>
#include <QWidget>

#include <functional>

class QListWidget;
class QListWidgetItem;
template<typename T>
class QFutureWatcher;

// Lists the media spaces the current user may use, as the admin service gives them, read off the
// GUI thread; activating one chooses it. GUI thread only.
class MediaSpaceBrowser : public QWidget
{
    Q_OBJECT

public:
    // Called on a worker thread with a copy of the current user taken on the GUI thread; the
    // admin service's list of that user's spaces unless a test gives another.
    using Lister = std::function<QList<Qorm::MediaSpaceData>(const Qorm::UserData &)>;

    explicit MediaSpaceBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MediaSpaceBrowser() override;

    void setLister(Lister lister);
    // Reads the list again; the selection is kept by UUID.
    void refresh();
    // Selects the space in the list (by UUID, else by name); an empty record clears the selection.
    void setMediaSpace(const Qorm::MediaSpaceData &space);
    Qorm::MediaSpaceData mediaSpace() const;
    QList<Qorm::MediaSpaceData> mediaSpaces() const;
    QListWidget *list() const;

signals:
    void mediaSpaceChosen(Qorm::MediaSpaceData space);
    // A read of the list has ended.
    void refreshed();

private:
    void showSpaces(const QList<Qorm::MediaSpaceData> &spaces);
    void select();

    Lister m_lister;
    QList<Qorm::MediaSpaceData> m_spaces;
    Qorm::MediaSpaceData m_selected;
    QListWidget *m_list = nullptr;
    QFutureWatcher<QList<Qorm::MediaSpaceData>> *m_watcher = nullptr;
    bool m_refreshAgain = false;
};
