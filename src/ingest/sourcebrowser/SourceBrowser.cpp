/*
 * Shows a SourceModel in a list view and turns an activated row into sourceChosen(). The private
 * object is a child of the view and owns the parentless model, so the view has to drop the model
 * before its children are deleted.
 */
#include "ingest/sourcebrowser/SourceBrowser.h"

#include "ingest/sourcebrowser/SourceBrowserPrivate.h"
#include "ingest/sourcebrowser/SourceModel.h"
#include "util/core/CheckedConnect.h"

namespace Ingest {

SourceBrowser::SourceBrowserPrivate::SourceBrowserPrivate(SourceBrowser *browser)
    : QObject(browser)
    , browser(browser)
    , model(new SourceModel)
{
}

SourceBrowser::SourceBrowserPrivate::~SourceBrowserPrivate()
{
    delete model;
}

void SourceBrowser::SourceBrowserPrivate::onItemActivated(const QModelIndex &index)
{
    // An invalid index has row -1, for which the model gives a default source, so this may run
    // before the check.
    const Source source = model->source(index.row());
    if (index.isValid() && source.isValid())
        emit browser->sourceChosen(source);
}

SourceBrowser::SourceBrowser(QWidget *parent)
    : QListView(parent)
    , m_d(new SourceBrowserPrivate(this))
{
    setAccessibleName(tr("Live sources"));
    // The model's constructor has already asked once; this request supersedes that one.
    m_d->model->refresh();
    setModel(m_d->model);
    checked_connect(this, SIGNAL(activated(const QModelIndex &)), m_d, SLOT(onItemActivated(const QModelIndex &)));
}

SourceBrowser::~SourceBrowser()
{
    // The view lets go of the model before the private object deletes it.
    setModel(nullptr);
}

SourceModel *SourceBrowser::sourceModel() const
{
    return m_d->model;
}

void SourceBrowser::setSource(const Source &) { }

} // namespace Ingest
