// The ingest stubs' reply and signal decoders, and the ingest records' stream readers. The first
// byte picks a method of one of the five stubs, whose call gets the rest of the input as its reply
// payload; then one of the stubs' signal decoders, which takes the rest as a signal packet; then a
// record type, read from the rest: a record that reads, written and read again, is the same.
#include "StubFuzzing.h"

#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/Source.h"
#include "services/iingest/CaptureJob.h"
#include "services/iingest/IngestControl.h"
#include "services/iingest/IngestPlugin.h"
#include "services/iingest/IngestServer.h"
#include "services/iingest/OutputPlugin.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using StubFuzzing::Harness;
using Choice = std::function<void(const QByteArray &)>;

// Each Stub type gets a harness of its own, since every instantiation of this template has its own
// static.
template<typename Stub>
Harness<Stub> &harness()
{
    // Built on first use and then kept for all later inputs. It is held by a pointer that is never
    // deleted, so no harness destructor runs during static destruction at exit.
    static Harness<Stub> *const stub = new Harness<Stub>;
    return *stub;
}

// Stub can't be deduced from a braced list of lambdas, so callers name it: addCalls<S>(...).
template<typename Stub>
void addCalls(std::vector<Choice> &choices, std::initializer_list<std::function<void(Stub &)>> calls)
{
    // Each call is captured by copy. The list's elements live only until the addCalls statement
    // ends, while the choices run much later, so a captured reference would dangle.
    for (const auto &call : calls)
        choices.push_back([call](const QByteArray &reply) { harness<Stub>().callWith(reply, call); });
}

// The harness is looked up when the choice runs, not here, so building the table creates no stub.
template<typename Stub>
Choice decoder()
{
    return [](const QByteArray &payload) { harness<Stub>().decode(payload); };
}

// The position in the returned vector is what an input's first byte selects. Inserting or
// reordering entries, or changing their number, makes saved inputs run other choices. Beyond 256
// entries, one byte could no longer reach them all.
std::vector<Choice> makeChoices()
{
    // The lambdas below copy id and time because they outlive this function. One id serves every
    // call that needs one, even both arguments of connectInputToOutput.
    const QUuid id = QUuid::createUuid();
    const Media::Timecode time(10, 0, 0, 0, Media::FrameRate(25, 1, false));
    std::vector<Choice> choices;
    using S = iingest::IngestServer;
    // Positions 0 to 33.
    addCalls<S>(choices,
        {[](S &s) { s.pingServer(); }, [](S &s) { s.version(); }, [](S &s) { s.build(); }, [](S &s) { s.release(); },
            [](S &s) { s.id(); }, [](S &s) { s.routerID(); }, [id](S &s) { s.setRouterID(id); },
            [](S &s) { s.channels(); }, [](S &s) { s.login(QStringLiteral("ann"), QStringLiteral("pw")); },
            [](S &s) { s.logout(); }, [](S &s) { s.getIngestSources(); }, [](S &s) { s.getOutputFormats(); },
            [id](S &s) { s.getSuitableOutputFormats(id, QStringLiteral("25/1")); },
            [](S &s) { s.getSuitableOutputFormats(Media::FrameFormat()); }, [](S &s) { s.getIngestPlugins(); },
            [](S &s) { s.getOutputPlugins(); },
            [](S &s) { s.createOutputModule(QStringLiteral("rawsocket"), QString(), QVariant()); },
            [id](S &s) { s.destroyOutputModule(id); }, [id](S &s) { s.connectInputToOutput(id, id); },
            [id](S &s) { s.disconnectOutput(id); }, [](S &s) { s.getIngestModule(QStringLiteral("p"), QVariant()); },
            [](S &s) { s.getDirectoryListing(QStringLiteral("/"), QStringLiteral("k")); },
            [](S &s) { s.makeDirectory(QStringLiteral("a"), QStringLiteral("k")); },
            [](S &s) { s.mount(Util::MountPoint()); }, [](S &s) { s.unmount(QStringLiteral("k")); },
            [](S &s) { s.isMounted(QStringLiteral("k")); }, [](S &s) { s.mounted(); },
            [](S &s) { s.getMountDiskInfo(QStringLiteral("k")); }, [id](S &s) { s.acquireSource(1, id, 0); },
            [id](S &s) { s.releaseSource(1, id, 0); }, [](S &s) { s.getSourceUse(); },
            [](S &s) { s.getCaptureJobs(QString(), -1, Ingest::JobTypeAny, JobStateAny); },
            [](S &s) { s.checkIngestServerDetails(); }, [](S &s) { s.streamingPort(); }});
    using C = iingest::IngestControl;
    // Positions 34 to 45.
    addCalls<C>(choices,
        {[id](C &c) { c.linkToModule(id); }, [](C &c) { c.hasDeviceControl(Ingest::DeviceTypeVTR); },
            [](C &c) { c.getSourceFormats(); }, [](C &c) { c.getValue(QStringLiteral("k")); },
            [](C &c) { c.setValue(QStringLiteral("k"), 1); }, [](C &c) { c.getFrameFormat(); },
            [](C &c) { c.getFrameTime(); }, [](C &c) { c.play(); }, [time](C &c) { c.seek(time); },
            [](C &c) { c.shuttle(2.5); }, [](C &c) { c.step(-5); }, [](C &c) { c.speed(); }});
    using P = iingest::IngestPlugin;
    addCalls<P>(choices, {[](P &p) { p.linkToPlugin(QStringLiteral("sdi")); }, [](P &p) { p.getTotalSources(); }});
    using O = iingest::OutputPlugin;
    addCalls<O>(choices,
        {[](O &o) { o.linkToPlugin(QStringLiteral("wav")); },
            [id](O &o) { o.getSuitableOutputFormats(id, QStringLiteral("25/1")); },
            [](O &o) { o.getAllOutputFormats(); }, [](O &o) { o.getValue(QStringLiteral("k"), 1); },
            [](O &o) { o.setValue(QStringLiteral("k"), 1, 2); },
            [](O &o) { o.getSuitableOutputFormats(Media::FrameFormat()); }});
    using J = iingest::CaptureJob;
    // Positions 54 to 59, which brings the method calls to 60.
    addCalls<J>(choices,
        {[id](J &j) { j.linkToModule(id); }, [](J &j) { j.start(); }, [](J &j) { j.stop(); },
            [](J &j) { j.getCaptureID(); }, [](J &j) { j.getCurrentTime(); }, [time](J &j) { j.chunkNow(time); }});
    // The signal decoders, each given several values of the first byte so that they are tried
    // often.
    for (int i = 0; i < 8; ++i) {
        // The two decoders alternate over positions 60 to 75, so each has eight of the 88 entries.
        choices.push_back(decoder<S>());
        choices.push_back(decoder<J>());
    }
    // These three have one entry each, at positions 76 to 78.
    choices.push_back(decoder<C>());
    choices.push_back(decoder<P>());
    choices.push_back(decoder<O>());
    using StubFuzzing::roundTrip;
    // Positions 79 to 87. These functions already take just the payload, so they go in without a
    // wrapper or a stub type.
    for (StubFuzzing::RoundTrip record : {&roundTrip<Ingest::Source>, &roundTrip<QList<Ingest::Source>>,
             &roundTrip<Ingest::OutputFormat>, &roundTrip<Ingest::JobDescription>,
             &roundTrip<Ingest::JobDescriptionList>, &roundTrip<Ingest::AcquiredSource>,
             &roundTrip<Ingest::AcquiredSourceList>, &roundTrip<Ingest::SourceUseList>, &roundTrip<iingest::Directory>})
        choices.push_back(record);
    return choices;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once, on the first input, so the mapping from byte to choice stays the same for the
    // whole run.
    static const std::vector<Choice> choices = makeChoices();
    // An empty input has no first byte to pick with, and data[0] would read out of bounds.
    if (size < 1)
        return 0;
    // With 88 choices, byte 200 gives 200 % 88 = 24, the unmount call. As 256 is 2 * 88 + 80,
    // positions 0 to 79 are reached by three byte values and 80 to 87 by two.
    choices[data[0] % choices.size()](fuzzBytes(data, size, 1));
    return 0;
}
