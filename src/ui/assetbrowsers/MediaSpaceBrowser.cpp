#include "ui/assetbrowsers/MediaSpaceBrowser.h"

#include "LibraryLogging.h"

#include "model/users/User.h"
#include "services/admin/JSONClient.h"

#include <QFutureWatcher>
#include <QListWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

QList<Qorm::MediaSpaceData> userSpaces(const Qorm::UserData &user)
{
    Admin::JSONClient client(user);
    return client.getUserMediaSpaces();
}

} // namespace

MediaSpaceBrowser::MediaSpaceBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_lister(&userSpaces)
    , m_list(new QListWidget(this))
    , m_watcher(new QFutureWatcher<QList<Qorm::MediaSpaceData>>(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("mediaSpaceList"));
    m_list->setAccessibleName(tr("Media spaces"));
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row < 0 || row >= m_spaces.size())
            return;
        m_selected = m_spaces.at(row);
        emit mediaSpaceChosen(m_selected);
    });
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        showSpaces(m_watcher->result());
        emit refreshed();
        if (m_refreshAgain) {
            m_refreshAgain = false;
            refresh();
        }
    });
}

// A read still running is not waited for: it works on its own copies of the lister and the user,
// and its list is dropped with the watcher.
MediaSpaceBrowser::~MediaSpaceBrowser() = default;

void MediaSpaceBrowser::setLister(Lister lister)
{
    m_lister = std::move(lister);
}

void MediaSpaceBrowser::refresh()
{
    if (m_watcher->isRunning()) {
        m_refreshAgain = true;
        return;
    }
    const Qorm::UserData user = User::current();
    m_watcher->setFuture(
        QtConcurrent::run([lister = m_lister, user] { return lister ? lister(user) : QList<Qorm::MediaSpaceData>(); }));
}

void MediaSpaceBrowser::showSpaces(const QList<Qorm::MediaSpaceData> &spaces)
{
    m_spaces = spaces;
    m_list->clear();
    for (const Qorm::MediaSpaceData &space : spaces)
        m_list->addItem(space.name());
    select();
}

void MediaSpaceBrowser::setMediaSpace(const Qorm::MediaSpaceData &space)
{
    m_selected = space;
    select();
}

void MediaSpaceBrowser::select()
{
    int row = -1;
    for (int i = 0; i < m_spaces.size() && row < 0; ++i) {
        const Qorm::MediaSpaceData &space = m_spaces.at(i);
        if (m_selected.mediaSpaceUUID().isNull() ? (!m_selected.name().isEmpty() && space.name() == m_selected.name())
                                                 : space.mediaSpaceUUID() == m_selected.mediaSpaceUUID())
            row = i;
    }
    if (row < 0)
        m_list->clearSelection();
    m_list->setCurrentRow(row);
}

Qorm::MediaSpaceData MediaSpaceBrowser::mediaSpace() const
{
    return m_selected;
}

QList<Qorm::MediaSpaceData> MediaSpaceBrowser::mediaSpaces() const
{
    return m_spaces;
}

QListWidget *MediaSpaceBrowser::list() const
{
    return m_list;
}
