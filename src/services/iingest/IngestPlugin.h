#pragma once

#include "services/iingest/IngestExceptions.h"
#include "services/rpc/ClientObject.h"

#include <QString>

namespace iingest {

// The ingest server's object "IngestPlugin": one input plug-in, once linked, tells how many
// sources it has.
class IngestPlugin : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit IngestPlugin(QObject *parent = nullptr);
    ~IngestPlugin() override;

    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();

public slots:
    void pingServer() const override;
    void linkToPlugin(const QString &pid);
    int getTotalSources() const;

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iingest
