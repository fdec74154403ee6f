/*
 * Lists the tape names of the asset database in a view and reports the one activated. The private
 * object owns the model, starts its first read and attaches it to the view; the list is empty
 * until the names arrive from the worker thread. A later refresh() replaces the whole list in one
 * reset.
 */
#include "ui/browsers/TapeBrowser.h"

#include "LibraryLogging.h"

#include "database/core/QueryHelpers.h"
#include "util/thread/BackgroundCall.h"

#include <algorithm>
#include <memory>

TapeModel::TapeModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Builds an index for any row without a check; data() does the range check.
QModelIndex TapeModel::index(int row, int column, const QModelIndex &) const
{
    return createIndex(row, column);
}

int TapeModel::rowCount(const QModelIndex &) const
{
    return m_tapes.size();
}

int TapeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TapeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tapes.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_tapes.at(index.row());
}

// Order is by code unit, not by number: T2, an empty name and T10 become T10, T2. Duplicates would
// stay; the query's GROUP BY removes them.
QStringList TapeModel::cleaned(QStringList names)
{
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString &name) { return name.isEmpty(); }), names.end());
    std::sort(names.begin(), names.end());
    return names;
}

void TapeModel::refresh()
{
    // The asset schema named in the statement: the connection's default schema is not the
    // asset database's on every server. Read off the GUI thread.
    Thread::runInBackground(
        this,
        [] {
            return queryStringList(
                QStringLiteral("SELECT tape FROM velmorant.chains GROUP BY tape"), QStringLiteral("velmorant"));
        },
        [this](const QStringList &names) {
            beginResetModel();
            m_tapes = cleaned(names);
            endResetModel();
            emit refreshed();
        });
}

class TapeBrowser::TapeBrowserPrivate : public QObject
{
    Q_OBJECT

public:
    explicit TapeBrowserPrivate(TapeBrowser *owner)
        : QObject(owner)
        , browser(owner)
        , model(new TapeModel())
    {
        model->refresh();
        browser->setModel(model.get());
    }

    // Runs before the unique_ptr frees the model, so the view lets go of it first.
    ~TapeBrowserPrivate() override { browser->setModel(nullptr); }

    TapeBrowser *browser;
    std::unique_ptr<TapeModel> model;

public slots:
    void onItemActivated(const QModelIndex &index) { emit browser->tapeChosen(model->data(index).toString()); }
};

TapeBrowser::TapeBrowser(QWidget *parent)
    : QListView(parent)
    , d(new TapeBrowserPrivate(this))
{
    setAccessibleName(tr("Tapes"));
    connect(this, &QAbstractItemView::activated, d, &TapeBrowserPrivate::onItemActivated);
}

TapeBrowser::~TapeBrowser()
{
    // The model goes before the view's own teardown asks it anything.
    delete d;
}

void TapeBrowser::setTape(const QString &) { }

TapeModel *TapeBrowser::tapeModel() const
{
    return d->model.get();
}

#include "TapeBrowser.moc"
