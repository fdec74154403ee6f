#pragma once

#include "playback/players/ControlInterface.h"

#include <QUuid>

namespace Ingest {

class Server;

// Plays a live source of one of the system's own ingest servers. So far its least form: it keeps
// the server and source it was handed and shows nothing (state 0).
class QormPreview : public ControlInterface
{
    Q_OBJECT

public:
    QormPreview(MediaPlayerWidget *widget, QObject *parent);
    ~QormPreview() override;

    // As last handed. Not owned: the registry keeps its servers until it shuts down.
    Ingest::Server *server() const { return m_server; }
    QUuid source() const { return m_source; }

public slots:
    // A null server empties it.
    virtual void setInputModule(Ingest::Server *server, const QUuid &source);

private:
    Ingest::Server *m_server = nullptr;
    QUuid m_source;
};

} // namespace Ingest
