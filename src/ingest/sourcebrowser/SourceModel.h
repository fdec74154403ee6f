#pragma once

#include "records/ingestserver/Source.h"

#include <QAbstractListModel>
#include <QPointer>

namespace Ingest {

// The display names of the sources that name one, in list order.
QStringList sourceNames(const QList<Source> &sources);
// The user name of the first source of the list with the same server, plug-in and channel; empty
// when none matches.
QString findMatchingSourceName(const QList<Source> &sources, const Source &source);

// One row per source of every connected ingest server, servers in the registry's order, each
// server's sources in display order and named as the admin server names the user's inputs.
// Refreshes when the servers, the admin login or a connected server's recording jobs change; the
// admin server's inputs are asked for without waiting, so the rows follow from the event loop.
class SourceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SourceModel(QObject *parent = nullptr);
    ~SourceModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QList<Source> sources() const { return m_sources; }
    // The source the settings remember, as found in the rows; invalid when none matches.
    Source rememberedSource() const { return m_rememberedMatch; }
    // The source of a row; an invalid source outside the list.
    Source source(int row) const;

public slots:
    void refresh();
    void onLoggedInChanged();
    void onServersChanged();
    void onJobChanged();

signals:
    // The rows were rebuilt from the servers and the admin server's inputs.
    void refreshed();

private:
    void rebuild(const QList<Source> &inputs);

    QList<Source> m_sources;
    Source m_remembered;
    Source m_rememberedMatch;
    // Counts refreshes, so that only the latest one's answer is applied.
    quint64 m_epoch = 0;
};

} // namespace Ingest
