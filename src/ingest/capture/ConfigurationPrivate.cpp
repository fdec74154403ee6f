/*
 * Keeps the state of one capture channel and ties its outputs, its recording job and its server
 * together. Stored settings give an output its format, and the format decides which media space
 * and directory it may use. The server comes separately: a known id is looked up in the server
 * list, an unknown one is first asked of the admin server, and setServer then connects its
 * signals. Signals of the job and the server return through the slots, which mostly pass them on
 * as value changes or as signals of the public configuration. The root key must be set before
 * settings are restored, since the paths of the outputs start from it. Answers that come later
 * first check that this object still exists.
 */
#include "ingest/capture/ConfigurationPrivate.h"

#include "LibraryLogging.h"

#include "ingest/servers/Server.h"
#include "ingest/servers/Servers.h"
#include "model/storage/StorageServer.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "ui/sessions/AdminServer.h"

namespace Ingest {

namespace {

// The output limit is read at the top level and so is shared by all channels; the other keys are
// appended to the path of a single output.
const Settings::Key maxOutputsKey("max-outputs");
const Settings::Key outputCodecKey("output-codec");
const Settings::Key isChunkingKey("is-chunking");
const Settings::Key chunkLengthKey("chunk-length-seconds");
const Settings::Key mountPointKey("mountpoint");
const Settings::Key audioChannelsKey("audio-channels");
const Settings::Key dataChannelsKey("data-channels");
const Settings::Key outputDirKey("output-dir");

// Five minutes, used when no readable length is stored and when a ZDW format would otherwise have
// a length of 0.
const int defaultChunkSeconds = 300;

// A settings value read as an int; the fallback when it is none.
int intValue(const Settings::Key &key, int fallback)
{
    bool ok = false;
    const int value = Settings::instance()->value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

// Settings files give truth values back as text; any other text is no answer.
bool boolValue(const QVariant &value, bool fallback)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // A missing setting turns into an empty text here and so gives the fallback, while " True "
    // still reads as true.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

int outputCountSetting()
{
    // A stored 1 gives 2, a stored 9 gives 4, and a value that is no number gives 2.
    return qBound(2, intValue(maxOutputsKey, 2), 4);
}

} // namespace

ConfigurationPrivate::ConfigurationPrivate(Configuration *configuration)
    : Channel::ConfigurationPrivate(configuration)
{
    // The setting is read once, at construction; a later change does not add or remove outputs of
    // an existing channel.
    const int count = outputCountSetting();
    for (int i = 0; i < count; ++i)
        outputs.push_back(std::make_unique<Output>(i));
    connect(&job, &Job::recordingStarted, this, &ConfigurationPrivate::onOutputRecordingStarted);
    connect(&job, &Job::recordingFinalized, this, &ConfigurationPrivate::onOutputRecordingFinalized);
    connect(&job, &Job::recordingTerminated, this, &ConfigurationPrivate::onOutputRecordingTerminated);
    connect(&job, &Job::recordingFailed, this, &ConfigurationPrivate::onOutputRecordingFailed);
    connect(&job, &Job::diskFillingUp, this, &ConfigurationPrivate::onOutputDiskSpaceRunningOut);
    connect(&job, &Job::diskFilledUp, this, &ConfigurationPrivate::onOutputDiskSpaceRanOut);
    // A server may turn up after the channel was created; each change of the list gives a channel
    // without one another try.
    connect(Servers::instance(), &Servers::serversChanged, this, &ConfigurationPrivate::onIngestServersChanged);
}

ConfigurationPrivate::~ConfigurationPrivate() = default;

void ConfigurationPrivate::shutdown()
{
    // Set before anything else, so that a server lookup or disk read answered from now on does
    // nothing more. The channel is released even when the job refuses to stop.
    isShutdown = true;
    if (job.isValid() && job.isRecording() && !job.stop())
        qCDebug(lcLibrary) << "\tfailed to stop job on shutdown";
    releaseChannel();
}

bool ConfigurationPrivate::isRecording() const
{
    return job.isRecording();
}

bool ConfigurationPrivate::haveConfigurationJobs() const
{
    return !configurationJobs.isEmpty();
}

// Index 0 gives the root key followed by "output0".
Settings::Key ConfigurationPrivate::settingsKey(int index) const
{
    return rootKey + Settings::Key(QStringLiteral("output%1").arg(index));
}

// Each output carries its own copy of its path, so the root key has to be changed through here to
// keep them in step.
void ConfigurationPrivate::setRootKey(const Settings::Key &key)
{
    rootKey = key;
    for (int i = 0; i < outputCount(); ++i)
        output(i).key = settingsKey(i);
}

OutputFormat ConfigurationPrivate::matchingOutputFormat(Qorm::Wrapper wrapper, const QString &codec) const
{
    const QList<OutputFormat> formats = publicConfiguration()->outputFormats(QList<Source>(), wrapper, codec);
    // The list was already requested by wrapper and codec, but only an exact match of both is
    // taken. The codec is held against the format's username(); without a match the result is a
    // default format.
    for (const OutputFormat &format : formats)
        if (format.username() == codec && format.wrapper() == wrapper)
            return format;
    return OutputFormat();
}

// The first job answers for all of them, here and in the three methods that follow. The caller
// must know that there are jobs, as haveConfigurationJobs tells, because first() may not be called
// on an empty list. An index out of range gives an empty result.
OutputFormat ConfigurationPrivate::jobsOutputFormat(int index) const
{
    const Job &first = *configurationJobs.first();
    if (index < 0 || index >= first.outputCount())
        return OutputFormat();
    const JobOutputData &out = first.output(index);
    return matchingOutputFormat(out.container, out.codec);
}

Qorm::MediaSpaceData ConfigurationPrivate::jobsMediaSpace(int index) const
{
    const Job &first = *configurationJobs.first();
    if (index < 0 || index >= first.outputCount())
        return Qorm::MediaSpaceData();
    const JobOutputData &out = first.output(index);
    if (out.locations.isEmpty() || out.locations.first().mediaSpaceName().isEmpty())
        return Qorm::MediaSpaceData();
    const JobOutputLocationData &location = out.locations.first();
    // The space is put together from the job's own location and user, not looked up on the storage
    // server, so it carries no more than the name, id and credentials set here.
    Qorm::MediaSpaceData space;
    space.setName(location.mediaSpaceName());
    space.setMediaSpaceUUID(location.mediaSpaceID());
    Qorm::VelmorantCredentials credentials;
    credentials.username = first.user();
    space.setVelmorantCredentials(credentials);
    return space;
}

QString ConfigurationPrivate::jobsOutputDirectory(int index) const
{
    const Job &first = *configurationJobs.first();
    if (index < 0 || index >= first.outputCount())
        return QString();
    const JobOutputData &out = first.output(index);
    return out.locations.isEmpty() ? QString() : out.locations.first().directory();
}

QBitArray ConfigurationPrivate::jobsEnabledAudioChannels(int index) const
{
    const Job &first = *configurationJobs.first();
    if (index < 0 || index >= first.outputCount())
        return QBitArray();
    const JobOutputData &out = first.output(index);
    // An empty array says that the job sets no audio channels, which differs from an array whose
    // bits are all off.
    return out.audioChannels.isPresent() ? out.audioChannels.value() : QBitArray();
}

void ConfigurationPrivate::restoreFromSettings()
{
    qCDebug(lcLibrary) << "restoreFromSettings" << rootKey.toString();
    if (!rootKey.isValid()) {
        qCWarning(lcLibrary) << "restoreFromSettings: root key is invalid:" << rootKey.toString();
        return;
    }
    Settings *settings = Settings::instance();
    // Formats are settled in a first pass because the second one tests the codec. Where chunking
    // is supported, the second pass also replaces any chunk length that updateOutputsForFormat put
    // in.
    for (int i = 0; i < outputCount(); ++i) {
        const QVariant stored = settings->value(settingsKey(i) + outputCodecKey);
        // Only a stored format restores one: a text or a number there is no format.
        if (stored.userType() != qMetaTypeId<OutputFormat>())
            continue;
        const OutputFormat format = stored.value<OutputFormat>();
        // Container and codec must be in place before updateOutputsForFormat, which asks the media
        // space for the default directory of this container.
        output(i).outputData.container = format.wrapper();
        output(i).outputData.codec = format.username();
        updateOutputsForFormat(format, i);
    }
    for (int i = 0; i < outputCount(); ++i) {
        Output &out = output(i);
        const Settings::Key key = settingsKey(i);
        if (publicConfiguration()->supportsChunking()) {
            // A stored negative length counts as 0.
            out.outputData.chunkLengthSeconds = qMax(0, intValue(key + chunkLengthKey, defaultChunkSeconds));
            // ZDW needs chunking, so it is switched on in the settings as well. A stored 120 is
            // kept, while 0 becomes 300 both in the settings and in the output.
            if (out.outputData.codec.contains(QLatin1String("ZDW"))) {
                settings->setValue(key + isChunkingKey, true);
                if (out.outputData.chunkLengthSeconds == 0) {
                    settings->setValue(key + chunkLengthKey, defaultChunkSeconds);
                    out.outputData.chunkLengthSeconds = defaultChunkSeconds;
                }
            }
        }
        const QVariant audio = settings->value(key + audioChannelsKey);
        // Without a stored bit array the first two audio channels are on.
        QBitArray channels(2, true);
        if (audio.type() == QVariant::BitArray)
            channels = audio.toBitArray();
        out.outputData.audioChannels.set(channels);
        out.outputData.captureData.set(boolValue(settings->value(key + dataChannelsKey), false));
    }
}

// Brings chunk length and storage into line with a format. The current space and its directory are
// kept if the format allows that space; otherwise the first allowed one is taken.
void ConfigurationPrivate::updateOutputsForFormat(const OutputFormat &format, int index)
{
    Output &out = output(index);
    // This wrapper gets no storage location, and its chunk length is left alone.
    if (format.wrapper() == Qorm::Other) {
        out.outputData.locations.clear();
        return;
    }
    // A length already above 0 stays. Otherwise the stored one counts: 60 gives 60, while 0, -1 or
    // nothing gives 300.
    if (format.supportsZDW() && out.outputData.chunkLengthSeconds == 0) {
        int seconds = qMax(0, intValue(settingsKey(index) + chunkLengthKey, 0));
        if (seconds == 0)
            seconds = defaultChunkSeconds;
        out.outputData.chunkLengthSeconds = seconds;
    }
    Configuration *c = publicConfiguration();
    const QList<Qorm::MediaSpaceData> allowed = c->allowedMediaSpacesForFormat(c->allowedMediaSpaces(), format);
    // The space is held twice: mounting uses mediaSpace, the output data has its location. Both
    // have to change together, or the channel would mount one space and name another.
    const auto moveTo = [&out](const Qorm::MediaSpaceData &space) {
        out.mediaSpace = space;
        JobOutputLocationData location;
        location.setMediaSpaceData(space);
        location.setDirectory(space.defaultDirectory(out.outputData.container));
        out.outputData.locations = {location};
    };
    if (!out.outputData.locations.isEmpty()) {
        const QUuid current = out.outputData.locations.first().mediaSpaceID();
        // Spaces are compared by id, not by name. Returning here keeps the directory chosen
        // earlier instead of resetting it to the default.
        for (const Qorm::MediaSpaceData &space : allowed)
            if (space.mediaSpaceUUID() == current)
                return;
        qCDebug(lcLibrary) << "change of codec requires changed of space";
        if (allowed.isEmpty())
            out.outputData.locations.clear();
        else
            moveTo(allowed.first());
        return;
    }
    // An output that had no location gets the first allowed space; if there is none, it stays
    // without.
    if (!allowed.isEmpty())
        moveTo(allowed.first());
}

// Finds each output's space again by its stored name. An output whose name is not in the list
// keeps what it had.
void ConfigurationPrivate::refreshMediaSpaces()
{
    const QList<Qorm::MediaSpaceData> spaces = Storage::Server::instance()->mediaSpaces();
    Settings *settings = Settings::instance();
    for (int i = 0; i < outputCount(); ++i) {
        Output &out = output(i);
        const QString name = settings->value(settingsKey(i) + mountPointKey, QString()).toString();
        for (const Qorm::MediaSpaceData &space : spaces) {
            if (space.name() != name)
                continue;
            out.mediaSpace = space;
            JobOutputLocationData location;
            location.setMediaSpaceData(space);
            // The directory is stored below a segment for the space, so every space remembers its
            // own directory for this output.
            const Settings::Key dirKey
                = settingsKey(i) + Settings::Key(mediaSpaceKeySegment(space.name())) + outputDirKey;
            location.setDirectory(settings->value(dirKey, QString()).toString());
            const Qorm::Wrapper wrapper = out.outputData.container;
            // Whether a directory is valid depends on the container, so the format should be
            // restored before this runs. An empty or invalid directory gives way to the space's
            // default.
            if (location.directory().isEmpty() || !space.isValidDirectory(location.directory(), wrapper))
                location.setDirectory(space.defaultDirectory(wrapper));
            out.outputData.locations = {location};
            break;
        }
    }
}

void ConfigurationPrivate::mountAll()
{
    Server *s = liveServer();
    if (s && s->connected())
        for (int i = 0; i < outputCount(); ++i)
            s->mount(output(i).mediaSpace);
    // Told even when no server is connected, so that listeners read the state again in either
    // case.
    emitValueChanged(Channel::Configuration::CAN_RECORD);
    emitValueChanged(Channel::Configuration::MOUNT_POINT);
}

void ConfigurationPrivate::mountAllAsync()
{
    Server *s = liveServer();
    QList<Qorm::MediaSpaceData> spaces;
    if (s && s->connected())
        for (int i = 0; i < outputCount(); ++i)
            spaces << output(i).mediaSpace;
    // The answers can come after this object is gone, and the guarded pointer then turns the
    // callback into a no-op.
    QPointer<ConfigurationPrivate> self(this);
    const auto told = [self] {
        if (!self)
            return;
        self->emitValueChanged(Channel::Configuration::CAN_RECORD);
        self->emitValueChanged(Channel::Configuration::MOUNT_POINT);
    };
    // Without a connected server there is nothing to wait for, so the changes are told at once,
    // before this method returns.
    if (spaces.isEmpty()) {
        told();
        return;
    }
    // Each mount answers once, from the event loop; the last one tells.
    auto left = std::make_shared<int>(spaces.size());
    // All callbacks share one counter: with three spaces it goes from 3 to 0, and the listeners
    // hear once, not three times.
    for (const Qorm::MediaSpaceData &space : qAsConst(spaces))
        s->mountAsync(space, [left, told] {
            if (--*left == 0)
                told();
        });
}

void ConfigurationPrivate::unmountAll()
{
    Server *s = liveServer();
    if (s && s->connected())
        for (int i = 0; i < outputCount(); ++i)
            s->unmount(output(i).mediaSpace);
    emitValueChanged(Channel::Configuration::MOUNT_POINT);
}

void ConfigurationPrivate::restoreServer()
{
    // A channel that has a server keeps it, and after shutdown none is taken any more. With a
    // known id the admin server need not be asked.
    if (liveServer() || isShutdown)
        return;
    if (!serverID.isNull()) {
        useRestoredServer();
        return;
    }
    lookUpServer(true);
}

void ConfigurationPrivate::lookUpServer(bool thenRestore)
{
    // A wish to restore is never lost: a call with true adds it to a question already under way,
    // and a later call with false does not take it back.
    restoreAfterLookup = restoreAfterLookup || thenRestore;
    // One question at a time: the answer names the channel's server, whatever the list holds by then.
    if (lookingUpServer)
        return;
    lookingUpServer = true;
    QPointer<ConfigurationPrivate> self(this);
    Admin::Server::instance()->fetchServerForChannel(channelID, [self](const QUuid &id, const QString &name) {
        if (!self)
            return;
        // Both flags are cleared before any of the returns below; otherwise lookingUpServer would
        // stay set and block every later lookup.
        self->lookingUpServer = false;
        const bool restore = self->restoreAfterLookup;
        self->restoreAfterLookup = false;
        if (self->isShutdown || (restore && self->liveServer()))
            return;
        // An id that became known while the question was open wins over the answer, and the name
        // is then left alone too.
        if (self->serverID.isNull()) {
            self->serverID = id;
            self->serverName = name;
        }
        if (!restore || self->liveServer())
            return;
        if (self->serverID.isNull()) {
            qCWarning(lcLibrary) << "restoreServer: can't get uuid of server for this channel:" << self->channelID;
            return;
        }
        self->useRestoredServer();
    });
}

void ConfigurationPrivate::useRestoredServer()
{
    Server *found = Servers::instance()->fromID(serverID);
    if (!found) {
        qCWarning(lcLibrary) << "restoreServer: no current server with id:" << serverID;
        return;
    }
    // The running job belongs to the present server, so no change is made until the recording has
    // ended.
    if (job.isRecording()) {
        qCWarning(lcLibrary) << "can't change server whilst recording";
        return;
    }
    if (!found->connected()) {
        qCWarning(lcLibrary) << "restoreFromSettings: server is not currently connected";
        found->connectToServer();
    }
    // The server must be set before the slot is called: the slot reads liveServer() and, finding
    // none, would take the disconnected branch and reset the job. The direct call is for a server
    // that is connected by now and so has no change left to announce.
    setServer(found);
    if (found->connected())
        onManagedServerConnectionChanged(true);
}

void ConfigurationPrivate::setServer(Server *newServer)
{
    // Leaving the old server first also keeps signals from arriving twice when the same server is
    // set again. A null server just detaches the channel.
    if (Server *old = liveServer()) {
        disconnect(old, &Server::mediaSpacesChanged, this, &ConfigurationPrivate::onMediaSpacesChanged);
        disconnect(old, &Server::sourcesChanged, this, &ConfigurationPrivate::onSourceCountChanged);
    }
    server = newServer;
    if (newServer) {
        connect(newServer, &Server::mediaSpacesChanged, this, &ConfigurationPrivate::onMediaSpacesChanged);
        // The source list may come after the channel asked for it.
        connect(newServer, &Server::sourcesChanged, this, &ConfigurationPrivate::onSourceCountChanged);
    }
    setManagedServer(newServer);
}

void ConfigurationPrivate::refreshOutputFormats()
{
    // Only warms the server's cache: nothing here waits for the answer.
    if (Server *s = liveServer())
        s->fetchAllOutputFormats();
}

void ConfigurationPrivate::onIngestServersChanged()
{
    qCDebug(lcLibrary) << "ConfigurationPrivate::onIngestServersChanged";
    // The guarded pointer reads as null once the server object is deleted, so a channel that lost
    // its server this way looks for it again.
    if (liveServer())
        return;
    // The connection is told once the server is known.
    restoreServer();
}

void ConfigurationPrivate::onManagedServerConnectionChanged(bool)
{
    // The argument is ignored; what counts is the state of the live server at this moment. Without
    // a connected server the job is reset, and the connection change is told either way.
    Server *s = liveServer();
    qCDebug(lcLibrary) << "ConfigurationPrivate::onManagedServerConnectionChanged" << (s ? s->host() : QHostAddress());
    if (s && s->connected()) {
        qCDebug(lcLibrary) << "connected";
        refreshOutputFormats();
    } else {
        qCDebug(lcLibrary) << "disconnected";
        job.reset();
    }
    emitValueChanged(Channel::Configuration::SERVER_CONNECTION);
}

void ConfigurationPrivate::onAdminServerChanged(bool loggedIn)
{
    Server *s = liveServer();
    // These values are read again after a login with a connected server; a logout tells nothing
    // here.
    if (!loggedIn || !s || !s->connected())
        return;
    emitValueChanged(Channel::Configuration::INGEST_SOURCE);
    emitValueChanged(Channel::Configuration::CROP);
    emitValueChanged(Channel::Configuration::OUTPUT_FORMAT);
    emitValueChanged(Channel::Configuration::CAN_RECORD);
}

void ConfigurationPrivate::onMediaSpacesChanged()
{
    emitValueChanged(Channel::Configuration::CAN_RECORD);
    emitValueChanged(Channel::Configuration::MOUNT_POINT);
}

void ConfigurationPrivate::onSourceCountChanged()
{
    emitValueChanged(Channel::Configuration::INGEST_SOURCE);
}

void ConfigurationPrivate::onORLServerChanged(bool connected)
{
    // Losing this server leaves the outputs with the spaces and directories they have.
    if (connected)
        refreshMediaSpaces();
}

void ConfigurationPrivate::onOutputRecordingStarted(const QString &filepath, const Media::Timecode &start)
{
    // A start reported for a job that is no longer valid is logged and otherwise ignored, so the
    // control state does not change.
    if (!job.isValid()) {
        qCWarning(lcLibrary) << "ConfigurationPrivate::onOutputRecordingStarted::notified of recording started even "
                                "though current job is invalid";
        return;
    }
    qCDebug(lcLibrary) << "recording started:" << filepath;
    qCDebug(lcLibrary) << "at:" << start;
    emitValueChanged(Channel::Configuration::CONTROL_STATE);
}

// Finalizing ends nothing here: the job is kept until the recording is reported as terminated.
void ConfigurationPrivate::onOutputRecordingFinalized(const QString &filepath, const Media::Timecode &end)
{
    qCDebug(lcLibrary) << "recording finalized:" << filepath;
    qCDebug(lcLibrary) << "at:" << end;
}

void ConfigurationPrivate::onOutputRecordingTerminated(const QString &filepath)
{
    qCDebug(lcLibrary) << "recording terminated:" << filepath;
    // Reset before the control state is told, so a listener that asks back finds the job already
    // cleared.
    job.reset();
    qCWarning(lcLibrary) << "TODO restore clipname bump";
    emitValueChanged(Channel::Configuration::CONTROL_STATE);
    // A channel that went inactive during a recording gives up its spaces and its hold on the
    // channel now; an active one keeps both.
    if (!active) {
        unmountAll();
        releaseChannel();
    }
}

void ConfigurationPrivate::onOutputRecordingFailed(const QString &filepath, const QString &message)
{
    // With "a.mov" and "no space" this reads "Server error: a.mov - no space". The failure is just
    // reported; the job is not reset here.
    const QString text = filepath.isEmpty() ? Configuration::tr("Server error: %1").arg(message)
                                            : Configuration::tr("Server error: %1 - %2").arg(filepath, message);
    emit publicConfiguration()->recordingFailed(text);
}

void ConfigurationPrivate::onOutputDiskSpaceRunningOut(const QString &name, int frames)
{
    qCDebug(lcLibrary) << "disk space running out:" << name << frames;
    Server *s = liveServer();
    // Without a server there are no fresh figures to ask for, so the mount point is told straight
    // away.
    if (!s) {
        emitValueChanged(Channel::Configuration::MOUNT_POINT);
        emit publicConfiguration()->diskFillingUp(name, frames);
        return;
    }
    emit publicConfiguration()->diskFillingUp(name, frames);
    Qorm::MediaSpaceData space;
    space.setName(name);
    // The mount point is told again once the fresh disk use is in; a server changed meanwhile
    // tells nothing.
    QPointer<ConfigurationPrivate> self(this);
    QPointer<Server> asked(s);
    // The server asked is remembered and compared on return, since the channel may have moved to
    // another one in the meantime.
    s->fetchMediaSpaceDiskInfo(space, [self, asked](const DiskInfo &) {
        if (self && !self->isShutdown && asked && self->liveServer() == asked)
            self->emitValueChanged(Channel::Configuration::MOUNT_POINT);
    });
}

void ConfigurationPrivate::refreshDiskInfo(const Qorm::MediaSpaceData &space)
{
    Server *s = liveServer();
    const QString name = space.name();
    // A second request for a space still being read is dropped; the answer on its way serves both.
    if (!s || diskReads.contains(name))
        return;
    diskReads.insert(name);
    // Taken before the fetch, so that the answer is compared with the figures from before the
    // read.
    const DiskInfo known = s->knownMediaSpaceDiskInfo(space);
    QPointer<ConfigurationPrivate> self(this);
    QPointer<Server> asked(s);
    s->fetchMediaSpaceDiskInfo(space, [self, asked, name, known](const DiskInfo &info) {
        if (!self)
            return;
        // Removed ahead of the checks below; a name left in the set would block every later read
        // of that space and keep isReadingDiskInfo true.
        self->diskReads.remove(name);
        if (self->isShutdown || !asked || self->liveServer() != asked)
            return;
        // A refused read keeps what was known: telling nothing then keeps a listener that asks
        // again from looping against a failing server.
        if (info.total != known.total || info.used != known.used || info.available != known.available
            || info.usagePercent != known.usagePercent)
            self->emitValueChanged(Channel::Configuration::CAN_RECORD);
    });
}

void ConfigurationPrivate::onOutputDiskSpaceRanOut(const QString &name, const Media::Timecode &time)
{
    qCDebug(lcLibrary) << "disk space ran out:" << name << time;
    // Listeners get the name of the space; the timecode goes no further than the log.
    emit publicConfiguration()->diskFilledUp(name);
}

} // namespace Ingest
