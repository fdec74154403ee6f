#pragma once

// An ingest server's objects "IngestPlugin" and "OutputPlugin" on the RPC stand-in: the input
// plug-ins with their numbers of sources, and the recording plug-ins with their output formats
// and settings. A connection links to one plug-in at a time (PluginException for one not
// added); without a link the queries answer 0, nothing or false.
//
//     TestRpc::IngestPluginScript inputs(server);
//     inputs.addPlugin("sdi", 8);
//     TestRpc::OutputPluginScript outputs(server);
//     outputs.addPlugin("mxf", {format});
//     outputs.addSource(module, frameFormat);      // for the formats suitable for a source

#include "ScriptedObject.h"
#include "TestRpcServer.h"

#include "media/core/FrameFormat.h"
#include "records/ingestserver/OutputFormat.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>

namespace TestRpc {

struct IngestPluginState;
struct OutputPluginState;

class IngestPluginScript : public ScriptedObject
{
public:
    explicit IngestPluginScript(Server &server);
    ~IngestPluginScript();

    static QString objectName() { return QStringLiteral("IngestPlugin"); }

    void addPlugin(const QString &pluginID, int totalSources);
    // The plug-in the connection is linked to; empty when none.
    QString linkedPlugin(int connection) const;

private:
    IngestPluginScript(Server &server, std::shared_ptr<IngestPluginState> state);

    std::shared_ptr<IngestPluginState> m_state;
};

class OutputPluginScript : public ScriptedObject
{
public:
    explicit OutputPluginScript(Server &server);
    ~OutputPluginScript();

    static QString objectName() { return QStringLiteral("OutputPlugin"); }

    void addPlugin(const QString &pluginID, const QList<Ingest::OutputFormat> &formats);
    // An input module whose frame format picks the formats suitable for it.
    void addSource(const QUuid &module, const Media::FrameFormat &format);
    QString linkedPlugin(int connection) const;
    // A setting of the plug-in for one source (the source's text form: "3" for 3).
    QVariant value(const QString &pluginID, const QString &key, const QString &source) const;

private:
    OutputPluginScript(Server &server, std::shared_ptr<OutputPluginState> state);

    std::shared_ptr<OutputPluginState> m_state;
};

} // namespace TestRpc
