#pragma once

#include "media/core/FrameFormat.h"
#include "records/ingestserver/OutputFormat.h"
#include "services/iingest/IngestExceptions.h"
#include "services/rpc/ClientObject.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace iingest {

// The ingest server's object "OutputPlugin": one recording plug-in, once linked, tells its output
// formats (all of them, or those that suit a source or a frame format) and its settings.
class OutputPlugin : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit OutputPlugin(QObject *parent = nullptr);
    ~OutputPlugin() override;

    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();

public slots:
    void pingServer() const override;
    void linkToPlugin(const QString &pid);
    QList<Ingest::OutputFormat> getSuitableOutputFormats(const QUuid &uid, const QString &regionalFrameRate) const;
    QList<Ingest::OutputFormat> getAllOutputFormats() const;
    QVariant getValue(const QString &key, const QVariant &source) const;
    bool setValue(const QString &key, const QVariant &value, int source);
    QList<Ingest::OutputFormat> getSuitableOutputFormats(const Media::FrameFormat &frameFormat) const;

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iingest
