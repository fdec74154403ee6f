#pragma once

#include "playback/players/ControlInterface.h"

#include <QUuid>

namespace Ingest {

class Server;

// Plays a live source of one of the system's own ingest servers. So far its least form: it shows
// nothing (state 0).
class QormPreview : public ControlInterface
{
    Q_OBJECT

public:
    QormPreview(MediaPlayerWidget *widget, QObject *parent);
    ~QormPreview() override;

public slots:
    // A null server empties it.
    virtual void setInputModule(Ingest::Server *server, const QUuid &source);
};

} // namespace Ingest
