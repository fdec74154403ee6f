/*
 * Builds the rows in two steps: refresh() asks the admin server for the user's inputs, and its
 * answer drives rebuild(), which walks the registry's servers and replaces the whole list. Changes
 * of servers, login, jobs or source lists lead back to refresh(), so rows are not patched singly.
 * Until an answer arrives the old rows stay.
 */
#include "ingest/sourcebrowser/SourceModel.h"

#include "LibraryLogging.h"

#include "ingest/servers/Server.h"
#include "ingest/servers/Servers.h"
#include "ui/sessions/AdminServer.h"
#include "util/core/CheckedConnect.h"
#include "util/settings/Settings.h"

namespace Ingest {

namespace {

const Settings::Key &sourceKey()
{
    static const Settings::Key key("ingest-source");
    return key;
}

const Settings::Key &serverKey()
{
    static const Settings::Key key("ingest-server");
    return key;
}

} // namespace

QStringList sourceNames(const QList<Source> &sources)
{
    QStringList names;
    for (const Source &source : sources) {
        const QString name = source.displayName();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString findMatchingSourceName(const QList<Source> &sources, const Source &source)
{
    for (const Source &candidate : sources) {
        if (candidate.serverID() == source.serverID() && candidate.pluginID() == source.pluginID()
            && candidate.sourceChannel() == source.sourceChannel())
            return candidate.userName();
    }
    return QString();
}

SourceModel::SourceModel(QObject *parent)
    : QAbstractListModel(parent)
{
    checked_connect(Servers::instance(), SIGNAL(serversChanged()), this, SLOT(onServersChanged()));
    checked_connect(Admin::Server::instance(), SIGNAL(loggedInChanged(bool)), this, SLOT(onLoggedInChanged()));
    const QVariant stored = Settings::instance()->value(sourceKey());
    if (stored.canConvert<Source>()) {
        m_remembered = stored.value<Source>();
        // The server id has a settings key of its own and is put back here, so that rebuild() can
        // look for the complete source.
        m_remembered.setServerID(QUuid::fromString(Settings::instance()->value(serverKey()).toString()));
    }
    refresh();
}

SourceModel::~SourceModel() = default;

int SourceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_sources.size();
}

QVariant SourceModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a rebuild may lie past the end of a shorter list.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_sources.size())
        return QVariant();
    return m_sources.at(index.row()).displayName();
}

Source SourceModel::source(int row) const
{
    return m_sources.value(row);
}

void SourceModel::refresh()
{
    // If refresh 5 starts while 4 is unanswered, the answer to 4 finds m_epoch at 5 and is
    // dropped. The QPointer covers an answer that arrives after the model is deleted.
    const quint64 epoch = ++m_epoch;
    QPointer<SourceModel> self(this);
    Admin::Server::instance()->fetchInputSources(-1, [self, epoch](const QList<Source> &inputs) {
        if (self && self->m_epoch == epoch)
            self->rebuild(inputs);
    });
}

void SourceModel::rebuild(const QList<Source> &inputs)
{
    beginResetModel();
    m_sources.clear();
    for (Server *server : Servers::instance()->servers()) {
        // Dropped first, so that repeated rebuilds do not stack up connections and a server that
        // has disconnected is left without one.
        disconnect(server, SIGNAL(recordingJobsChanged()), this, SLOT(onJobChanged()));
        if (!server->connected())
            continue;
        checked_connect(server, SIGNAL(recordingJobsChanged()), this, SLOT(onJobChanged()));
        // A list not yet known is asked for; the model is built again once it comes.
        connect(server, &Server::sourcesChanged, this, &SourceModel::refresh, Qt::UniqueConnection);
        QList<Source> sources = server->sources();
        for (Source &source : sources)
            source.setUserName(findMatchingSourceName(inputs, source));
        // Sorted per server before appending, which keeps the servers themselves in registry
        // order.
        Ingest::sort(sources);
        m_sources += sources;
    }
    // Looked up again on each rebuild, since the remembered source's server may connect later.
    m_rememberedMatch = Source::matchingSource(m_sources, m_remembered, true);
    endResetModel();
    emit refreshed();
}

void SourceModel::onLoggedInChanged()
{
    refresh();
}

void SourceModel::onServersChanged()
{
    refresh();
}

void SourceModel::onJobChanged()
{
    refresh();
}

} // namespace Ingest
