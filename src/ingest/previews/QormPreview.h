#pragma once

#include "ingest/previews/Display.h"

#include <QUuid>

namespace Ingest {

class Server;

// Shows one input module of one of the system's own ingest servers: a "rawsocket" output module
// made on the server, the input module connected to it, and the picture read from the server's
// streaming port. The server's calls go out without waiting; isOpening() tells that they are
// under way. Its state is recording while the server records the input module.
class QormPreview : public Display
{
    Q_OBJECT

public:
    class QormPreviewImpl;

    QormPreview(MediaPlayerWidget *widget, QObject *parent);
    ~QormPreview() override;

    // As last handed. The server is not owned; it reads null once the registry has deleted it.
    Ingest::Server *server() const;
    QUuid inputModule() const;
    QUuid source() const { return inputModule(); }

    State state() const override;

    // The raw-socket output module made on the server and the id written to its sockets; null
    // while there is none.
    QUuid outputModule() const;
    QUuid connectionId() const;

public slots:
    // A null server empties it; the same server with another module keeps the output module.
    virtual void setInputModule(Ingest::Server *server, const QUuid &source);
    // Opens the preview sockets anew.
    void createStores();

private:
    friend class QormPreviewImpl;
    QormPreviewImpl *d;
};

} // namespace Ingest
