/*
 * Holds the browser's model and the slot that receives activated rows, as a QObject child of the
 * browser, which thereby ends its life.
 */
#pragma once

#include "ingest/sourcebrowser/SourceBrowser.h"

#include <QModelIndex>
#include <QObject>

namespace Ingest {

class SourceBrowser::SourceBrowserPrivate : public QObject
{
    Q_OBJECT

public:
    explicit SourceBrowserPrivate(SourceBrowser *browser);
    ~SourceBrowserPrivate() override;

    SourceBrowser *browser;
    // Made without a parent; deleted here.
    SourceModel *model;

public slots:
    void onItemActivated(const QModelIndex &index);
};

} // namespace Ingest
