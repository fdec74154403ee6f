/*
 * Forwards a capture job's commands to the server by name and number and turns the job's signals
 * into Qt signals. linkToModule picks the job by its id, and the later calls carry no id, so the
 * link has to come first. The numbers belong to this object alone: 4 is stop here, while in
 * IngestControl 4 is getSourceFormats and stop is 10.
 */
#include "services/iingest/CaptureJob.h"

#include "services/iingest/IngestWire.h"

namespace iingest {

CaptureJob::CaptureJob(QObject *parent)
    : QRPC::ClientObject(parent)
{
}

CaptureJob::~CaptureJob() = default;

QString CaptureJob::serverObjectNameStatic()
{
    return QStringLiteral("CaptureJob");
}

QString CaptureJob::serverObjectName() const
{
    return serverObjectNameStatic();
}

void CaptureJob::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void CaptureJob::pingServer() const
{
    callVoid("pingServer", 0);
}

void CaptureJob::linkToModule(const QUuid &uid)
{
    callVoid("linkToModule", 1, uid);
}

void CaptureJob::unlinkFromModule()
{
    callVoid("unlinkFromModule", 2);
}

void CaptureJob::start()
{
    callVoid("start", 3);
}

void CaptureJob::stop()
{
    callVoid("stop", 4);
}

int CaptureJob::getCaptureID() const
{
    return call<qint32>("getCaptureID", 5);
}

Media::Timecode CaptureJob::getCurrentTime() const
{
    return call<Media::Timecode>("getCurrentTime", 6);
}

bool CaptureJob::chunkNow(const Media::Timecode &at)
{
    return call<bool>("chunkNow", 7, at);
}

void CaptureJob::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    // Several cases share these variables, and only those passed to read hold data of the signal.
    // They stand before the switch because a jump to a later case label may not cross an
    // initialisation in the same scope.
    QString text;
    Media::Timecode timecode;
    QString second;
    qint32 number = 0;
    switch (signal.index()) {
    case 0:
        if (signal.read("pingClient"))
            emit pingClient();
        break;
    case 1:
        if (signal.read("recordingStarted", text, timecode))
            emit recordingStarted(text, timecode);
        break;
    case 2:
        if (signal.read("recordingFinalized", text, timecode))
            emit recordingFinalized(text, timecode);
        break;
    case 3:
        if (signal.read("recordingFailed", text, second))
            emit recordingFailed(text, second);
        break;
    case 4:
        if (signal.read("diskFillingUp", text, number))
            emit diskFillingUp(text, number);
        break;
    case 5:
        if (signal.read("diskFilledUp", text, timecode))
            emit diskFilledUp(text, timecode);
        break;
    case 6:
        // The number comes before the text here, the reverse of diskFillingUp. The order given to
        // read must be the order in the payload.
        if (signal.read("recordingTerminated", number, text))
            emit recordingTerminated(number, text);
        break;
    case 7:
        if (signal.read("jobChanged"))
            emit jobChanged();
        break;
    case 8: {
        // JobStateInvalid is only a starting value: a failed read skips the emit, so listeners do
        // not get it from there.
        JobState state = JobStateInvalid;
        if (signal.read("stateChanged", state))
            emit stateChanged(state);
        break;
    }
    case 9:
        if (signal.read("progressChanged", number))
            emit progressChanged(number);
        break;
    default:
        // Signals this client does not know are ignored.
        break;
    }
}

} // namespace iingest
