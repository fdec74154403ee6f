#pragma once

#include "records/ingestserver/Source.h"

#include <QListView>

namespace Ingest {

class SourceModel;

// A list of the live sources of all connected ingest servers.
class SourceBrowser : public QListView
{
    Q_OBJECT

public:
    class SourceBrowserPrivate;

    explicit SourceBrowser(QWidget *parent = nullptr);
    ~SourceBrowser() override;

    SourceModel *sourceModel() const;
    // Does nothing: the browser keeps no current source.
    void setSource(const Source &source);

signals:
    // Activating a row (double click or Return) chooses its source.
    void sourceChosen(Ingest::Source source);

private:
    SourceBrowserPrivate *m_d;
};

} // namespace Ingest
