#pragma once

// An ingest server's object "IngestControl" on the RPC stand-in: the decks of the input modules a
// test adds, with their speed, time, settings and the transport commands they were given.
//
//     TestRpc::IngestControlScript control(server);
//     control.addModule(module, Ingest::DeviceTypeVTR, frameFormat);
//     ... the client links to the module and sends play ...
//     QCOMPARE(control.commands(module), QStringList {"play"});
//
// A connection links to one module at a time (ModuleException for one not added). Transport
// commands need a link and a module with transport control (ControlException otherwise). Play
// runs at speed 1, rewind at -10 and fast forward at 10; shuttle runs at the speed given; stop,
// pause, start, end, seek, jog and step stop the deck. Seek sets its time, step moves it by the
// frames given, start sets it to 00:00:00:00. Each change of speed sends speedChanged to the
// connections linked to the module.

#include "ScriptedObject.h"
#include "TestRpcServer.h"

#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"
#include "records/ingestserver/Enumerations.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <memory>

namespace TestRpc {

struct IngestControlState;

class IngestControlScript : public ScriptedObject
{
public:
    explicit IngestControlScript(Server &server);
    ~IngestControlScript();

    static QString objectName() { return QStringLiteral("IngestControl"); }

    // A deck at speed 0 and 10:00:00:00 at the frame format's rate.
    void addModule(const QUuid &module, Ingest::DeviceTypes control, const Media::FrameFormat &format,
        const QStringList &sourceFormats = {});
    // The module the connection is linked to; null when none.
    QUuid linkedModule(int connection) const;
    // Every transport command the module's deck took, in order ("play", "shuttle 2.5", "step -5").
    QStringList commands(const QUuid &module) const;
    double speed(const QUuid &module) const;
    Media::Timecode time(const QUuid &module) const;
    void setTime(const QUuid &module, const Media::Timecode &time);
    QVariant value(const QUuid &module, const QString &key) const;
    // sourceChanged to the connections linked to the module.
    void changeSource(const QUuid &module);

private:
    IngestControlScript(Server &server, std::shared_ptr<IngestControlState> state);
    void install();

    std::shared_ptr<IngestControlState> m_state;
};

} // namespace TestRpc
