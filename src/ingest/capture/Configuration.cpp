/*
 * Holds the recording settings of an ingest channel and applies a change in one of two ways. With
 * no configuration jobs set, it goes to the live outputs of the private object and to the stored
 * settings; with jobs set, it is written into the jobs that have the output, with progress signals
 * and event handling between them. Many getters make the same choice. The format, chunking, crop
 * and channel setters refuse while the channel's own job records. canRecord() combines source,
 * format, server, mount and disk use, and setMediaSpace() on an active channel reports only after
 * the server has answered.
 */
#include "ingest/capture/Configuration.h"

#include "LibraryLogging.h"

#include "ingest/capture/ConfigurationPrivate.h"
#include "ingest/servers/Server.h"
#include "model/customui/CustomUI.h"
#include "model/storage/StorageServer.h"
#include "records/base/SystemData.h"
#include "ui/sessions/AdminServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

namespace Ingest {

namespace {

// The first two keys are read as they stand and hold for the whole program. The tape prefix goes
// behind the channel's root key and the others behind an output's key. Changing one of these texts
// leaves values already stored under the old one unread.
const Settings::Key allowDualHDKey("allow-dual-hd");
const Settings::Key ignoreZDWKey("ignore-zdw-filter");
const Settings::Key tapePrefixKey("tape-prefix");
const Settings::Key outputCodecKey("output-codec");
const Settings::Key isChunkingKey("is-chunking");
const Settings::Key chunkLengthKey("chunk-length-seconds");
const Settings::Key croppingRectKey("cropping-rect");
const Settings::Key audioChannelsKey("audio-channels");
const Settings::Key dataChannelsKey("data-channels");
const Settings::Key mountPointKey("mountpoint");
const Settings::Key outputDirKey("output-dir");

// Used where chunking is wanted and no positive length is stored.
const int defaultChunkSeconds = 300;
const quint64 minimumFreeBytes = 1073741824; // 1 GiB
// canRecord() compares with "less than", so a disk at exactly 99 percent is already too full.
const int maximumUsagePercent = 99;

// Takes a real bool, or the texts true, 1, false and 0 in any letter case and with blanks around
// them. " TRUE " gives true, while "yes" gives the fallback.
bool boolSetting(const Settings::Key &key, bool fallback)
{
    const QVariant value = Settings::instance()->value(key, fallback);
    // A stored text other than a truth value is no answer: the default holds.
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

bool isAvidStructure(Qorm::MediaSpaceData::MediaSpaceStructureType s)
{
    return s == Qorm::MediaSpaceData::StructureAvidMxf || s == Qorm::MediaSpaceData::StructureAvidStyle
        || s == Qorm::MediaSpaceData::StructureAvidIsis;
}

// Qt's right edge is left + width - 1, so a default QRect has right at -1 and fails, while a
// rectangle of one pixel has left equal to right and passes.
bool validRect(const QRect &rect)
{
    return rect.left() <= rect.right() && rect.top() <= rect.bottom();
}

// The location may clean the folder it is given, so callers that need the accepted path read it
// back with directory().
JobOutputLocationData locationOn(const Qorm::MediaSpaceData &space, const QString &directory)
{
    JobOutputLocationData location;
    location.setMediaSpaceData(space);
    location.setDirectory(directory);
    return location;
}

// Runs one job setter over the configuration jobs that have the output.
template<typename Change>
void jobsPass(
    const JobPointers &jobs, Configuration *c, int output, bool before, bool after, bool afterZero, Change change)
{
    const int size = jobs.size();
    // Counts skipped jobs too, so progress is measured against the whole list. With three jobs,
    // the second lacking the output, and both before and after set, two changes give (0, 3), (1,
    // 3), (2, 3), (3, 3) and then the closing (3, 3).
    int k = 0;
    for (const JobPointer &job : jobs) {
        // A negative output fits no job, so the pass then changes nothing and sends just the
        // closing signal.
        if (output < 0 || output >= job->outputCount()) {
            ++k;
            continue;
        }
        if (before)
            emit c->updatingConfiguration(k, size);
        if (change(*job)) {
            job->updateJobData();
            if (after)
                emit c->updatingConfiguration(k + 1, size);
            if (afterZero)
                emit c->updatingConfiguration(0, size);
        }
        // Runs pending events so the interface stays responsive in a long pass; other handlers can
        // therefore run between two jobs.
        QCoreApplication::processEvents();
        ++k;
    }
    // Sent even when no job changed, so a progress display can close; an empty list gives (0, 0).
    emit c->updatingConfiguration(size, size);
}

} // namespace

// Turns the name of a space into a single segment of a settings key. Slashes are escaped so that a
// name cannot open a further level: "News/Day" becomes "News%2FDay".
QString mediaSpaceKeySegment(const QString &name)
{
    QString segment = name;
    // The percent sign has to go first; replaced last, it would turn the %2F of a slash into
    // %252F.
    segment.replace(QLatin1Char('%'), QLatin1String("%25"));
    segment.replace(QLatin1Char('/'), QLatin1String("%2F"));
    segment.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    // Cannot clash with a real name: a space called "%00" has become "%2500" by now.
    if (segment.isEmpty())
        return QStringLiteral("%00");
    // Looks for names made of dots alone, which would read as a relative path step. ".." becomes
    // "%2E%2E", while "v1.2" keeps its dot.
    bool dots = true;
    for (const QChar c : qAsConst(segment))
        if (c != QLatin1Char('.'))
            dots = false;
    if (dots)
        segment.replace(QLatin1Char('.'), QLatin1String("%2E"));
    return segment;
}

// Tells whether a space can take files of a format. An invalid format sets no limits, so any valid
// space passes before the read-only, archive and speed tests are reached.
bool validMediaSpace(const OutputFormat &format, const Qorm::MediaSpaceData &space)
{
    if (!space.isValid())
        return false;
    if (!format.isValid())
        return true;
    if (space.isReadOnly() || space.isArchive() || !space.isFastAccess())
        return false;
    // For spaces of other types the folder structure is not looked at: a format fits if it neither
    // supports ZDW nor uses the Universal wrapper.
    if (space.type() != Qorm::SpaceTypeVelmorant)
        return !format.supportsZDW() && format.wrapper() != Qorm::Universal;
    // The setting lifts this one test; the structure rules below still apply.
    if (!boolSetting(ignoreZDWKey, false) && !space.supportsZDW() && format.supportsZDW())
        return false;
    const Qorm::MediaSpaceData::MediaSpaceStructureType s = space.spaceStructureType();
    // Op-atom needs one of the three Avid structures and Universal needs its own. Op1a refuses
    // just StructureAvidMxf, so the other two Avid structures suit both MXF wrappers. Wrappers not
    // named here may use neither an Avid structure nor the Universal one.
    switch (format.wrapper()) {
    case Qorm::MXFOpAtom:
        return isAvidStructure(s);
    case Qorm::MXFOp1a:
        return s != Qorm::MediaSpaceData::StructureAvidMxf;
    case Qorm::Universal:
        return s == Qorm::MediaSpaceData::StructureUniversal;
    default:
        return !isAvidStructure(s) && s != Qorm::MediaSpaceData::StructureUniversal;
    }
}

// Needs a non-null private object, as the body uses d unchecked; the other constructor makes a
// configuration without one.
Configuration::Configuration(ConfigurationPrivate *d, int channelID, int userChannelID, QObject *parent)
    : Channel::Configuration(d, channelID, userChannelID, parent)
{
    qCDebug(lcLibrary) << "Configuration CTOR" << channelID;
    // The channel's server id and name come from the admin server without waiting.
    d->lookUpServer(false);
    // Has to come before the value() call below, which finds nothing until the root key is valid.
    // Channel 7 keeps its settings under ingest/7.
    d->setRootKey(Settings::Key(QStringLiteral("ingest/%1").arg(channelID)));
    const QString prefix = value(tapePrefixKey, QString()).toString();
    if (!prefix.isEmpty())
        d->setOutputMetaData(QStringLiteral("tape"), prefix, false);
}

// Makes an empty configuration with both ids at -1. value(), setValue(), server(), isRecording()
// and shutdown() cope with the missing private object; methods that use d() unchecked must not be
// called on it.
Configuration::Configuration(QObject *parent)
    : Channel::Configuration(nullptr, -1, -1, parent)
{
}

Configuration::~Configuration() = default;

ConfigurationPrivate *Configuration::d() const
{
    return static_cast<ConfigurationPrivate *>(impl);
}

// Without a valid root key the answer is an invalid QVariant and not defaultValue, which serves
// only as the fallback for the settings lookup.
QVariant Configuration::value(const Settings::Key &key, const QVariant &defaultValue) const
{
    if (!d() || !d()->rootKey.isValid())
        return QVariant();
    return Settings::instance()->value(d()->rootKey + key, defaultValue);
}

// Does nothing, and says nothing, when there is no valid root key to store under.
void Configuration::setValue(const Settings::Key &key, const QVariant &value)
{
    if (!d() || !d()->rootKey.isValid())
        return;
    Settings::instance()->setValue(d()->rootKey + key, value);
}

// Can be null even when a private object exists, so callers test the result before they use it.
Server *Configuration::server() const
{
    return d() ? d()->liveServer() : nullptr;
}

void Configuration::setConfigurationJobs(const JobPointers &jobs)
{
    // Stored before the first signal, because handlers read the configuration back. Whether jobs
    // are set decides where formats, crop and spaces are read from, so these fields are reported
    // as changed without comparing old and new values.
    d()->configurationJobs = jobs;
    qCDebug(lcLibrary) << "setConfigurationJobs:" << jobs.size();
    d()->emitValueChanged(INGEST_SOURCE);
    d()->emitValueChanged(CROP);
    d()->emitValueChanged(OUTPUT_FORMAT);
    d()->emitValueChanged(MOUNT_POINT);
    d()->emitValueChanged(JOBS);
}

JobPointers Configuration::configurationJobs() const
{
    return d()->configurationJobs;
}

int Configuration::outputs() const
{
    return d()->outputCount();
}

// ---- formats and per-output options

void Configuration::setOutputFormat(const OutputFormat &format, int output, bool store)
{
    // Works in stages: refuse, write the settings, then change either the live output or the jobs.
    // With store set, the codec is written to the settings even when jobs are being edited.
    ConfigurationPrivate *p = d();
    if (output < 0 || output >= p->outputCount()) {
        qCWarning(lcLibrary) << "there are only" << p->outputCount() << "available";
        return;
    }
    const bool live = !p->haveConfigurationJobs();
    JobOutputData &out = p->output(output).outputData;
    // Two formats count as equal when wrapper and username agree. Setting an equal format on the
    // live output ends early, without a settings write or a signal.
    const auto same = [&out, &format] { return out.container == format.wrapper() && out.codec == format.username(); };
    if (live && same())
        return;
    qCDebug(lcLibrary) << "setOutputFormat:";
    qCDebug(lcLibrary) << "new:" << format;
    qCDebug(lcLibrary) << "was:" << int(out.container) << out.codec;
    // Stands before the settings are written, so a change refused during recording leaves no trace
    // in them either.
    if (p->job.isRecording()) {
        qCWarning(lcLibrary) << "can't change formats whilst or recording";
        return;
    }
    const Settings::Key key = p->settingsKey(output);
    if (store && p->rootKey.isValid()) {
        Settings::instance()->setValue(key + outputCodecKey, QVariant::fromValue(format));
        // A ZDW format on the live output switches chunking on. A missing or unreadable length
        // reads as 0 and becomes 300, while a stored 600 stays.
        if (format.supportsZDW() && live) {
            Settings::instance()->setValue(key + isChunkingKey, true);
            if (Settings::instance()->value(key + chunkLengthKey).toInt() == 0)
                Settings::instance()->setValue(key + chunkLengthKey, defaultChunkSeconds);
        }
    }
    // Jobs are edited only with store set; the live output takes the format either way.
    if (!store && !live)
        return;
    if (live) {
        if (same())
            return;
        out.container = format.wrapper();
        out.codec = format.username();
        p->updateOutputsForFormat(format, output);
        p->emitValueChanged(CAN_RECORD);
        p->emitValueChanged(OUTPUT_FORMAT);
        return;
    }
    const QList<Qorm::MediaSpaceData> allowed = allowedMediaSpacesForFormat(allowedMediaSpaces(), format);
    // May be called only while allowed has an entry, since first() needs one; both uses below test
    // for that.
    const auto singleLocation = [&allowed, &format] {
        const Qorm::MediaSpaceData &space = allowed.first();
        return QList<JobOutputLocationData> {locationOn(space, space.defaultDirectory(format.wrapper()))};
    };
    // Fills a gap and keeps an existing choice: a length of 0 becomes the stored one, or 300 if
    // none is stored, and a length of 120 stays.
    const auto zdwChunkLength = [&format, &key](JobOutputData &o) {
        if (format.supportsZDW() && o.chunkLengthSeconds < 1) {
            const int stored = Settings::instance()->value(key + chunkLengthKey).toInt();
            o.chunkLengthSeconds = stored > 0 ? stored : defaultChunkSeconds;
        }
    };
    bool changed = false;
    // A copy, because handlers run by processEvents() could replace the configuration's list
    // during the loop.
    const JobPointers jobs = p->configurationJobs;
    int n = 0;
    for (const JobPointer &job : jobs) {
        ++n;
        // The edits go into this copy and reach the job only through setJobData() below.
        JobData data = job->jobData();
        // Only the sources of the first channel are edited; a job without channels or sources is
        // passed over.
        if (!data.channels().isEmpty() && !data.channels().first().sources().isEmpty()) {
            for (JobSourceData &source : data.channels().first().sources()) {
                QList<JobOutputData> &outs = source.outputs();
                if (output < outs.size()) {
                    // The wrapper Other means that the output is to go. Later entries move down
                    // one place: removing output 1 of three leaves the former output 2 at index 1.
                    // A source that lacks the output gets none added for this wrapper.
                    if (format.wrapper() == Qorm::Other) {
                        outs.removeAt(output);
                        changed = true;
                        continue;
                    }
                    JobOutputData &o = outs[output];
                    if (o.container == format.wrapper() && o.codec == format.username())
                        continue;
                    o.container = format.wrapper();
                    o.codec = format.username();
                    zdwChunkLength(o);
                    // The location stays if its space, judged by the first entry, still suits the
                    // new format. Otherwise the output moves to the default folder of the first
                    // allowed space, or is left without a location when no space is allowed.
                    if (!o.locations.isEmpty()) {
                        bool found = false;
                        for (const Qorm::MediaSpaceData &space : allowed)
                            if (space.mediaSpaceUUID() == o.locations.first().mediaSpaceID()) {
                                found = true;
                                break;
                            }
                        if (!found) {
                            qCDebug(lcLibrary) << "change of codec requires changed of space";
                            o.locations = allowed.isEmpty() ? QList<JobOutputLocationData>() : singleLocation();
                        }
                    } else if (!allowed.isEmpty()) {
                        o.locations = singleLocation();
                    }
                    changed = true;
                } else if (format.wrapper() != Qorm::Other) {
                    // The source's first output serves as the pattern, so its options and metadata
                    // carry over. Its locations are dropped, because the space must be chosen for
                    // the new format.
                    JobOutputData o;
                    if (!outs.isEmpty()) {
                        o = outs.first();
                        o.locations.clear();
                    }
                    zdwChunkLength(o);
                    if (!allowed.isEmpty())
                        o.locations = singleLocation();
                    o.container = format.wrapper();
                    o.codec = format.username();
                    outs.append(o);
                    changed = true;
                }
            }
        }
        if (changed) {
            job->setJobData(data);
            emit updatingConfiguration(n, jobs.size());
        }
        QCoreApplication::processEvents();
    }
    emit updatingConfiguration(jobs.size(), jobs.size());
    // Reported once after the whole pass, so listeners do not re-read the format for each job.
    if (changed) {
        p->emitValueChanged(CAN_RECORD);
        p->emitValueChanged(OUTPUT_FORMAT);
    }
}

OutputFormat Configuration::outputFormat(int output) const
{
    if (d()->haveConfigurationJobs())
        return d()->jobsOutputFormat(output);
    // The live output keeps just wrapper and codec name, so the full format is looked up from that
    // pair.
    const JobOutputData &out = d()->output(output).outputData;
    return d()->matchingOutputFormat(out.container, out.codec);
}

bool Configuration::haveValidOutput(int output) const
{
    return outputFormat(output).isValid();
}

void Configuration::setChunkingEnabled(bool enabled, int output)
{
    ConfigurationPrivate *p = d();
    if (p->job.isRecording()) {
        qCWarning(lcLibrary) << "can't change output option whilst recording";
        return;
    }
    if (!supportsChunking()) {
        qCWarning(lcLibrary) << "Configuration::setChunkingEnabled - chunking not supported";
        return;
    }
    // Only the flag is stored and the length is left alone, so switching off and on again brings
    // it back: with 600 stored, off applies 0 and on applies 600.
    const Settings::Key key = p->settingsKey(output);
    if (p->rootKey.isValid())
        Settings::instance()->setValue(key + isChunkingKey, enabled);
    int seconds = 0;
    if (enabled) {
        seconds = Settings::instance()->value(key + chunkLengthKey).toInt();
        if (seconds <= 0)
            seconds = defaultChunkSeconds;
    }
    if (!p->haveConfigurationJobs()) {
        p->output(output).outputData.chunkLengthSeconds = seconds;
        return;
    }
    jobsPass(p->configurationJobs, this, output, true, true, false,
        [seconds, output](Job &job) { return job.setChunkLength(seconds, output); });
}

// With jobs, the first one answers for the whole list, and any length but 0 means on. For the live
// output the stored flag answers, with off as the default.
bool Configuration::chunkingEnabled(int output) const
{
    if (d()->haveConfigurationJobs()) {
        const Job &first = *d()->configurationJobs.first();
        return first.output(output).chunkLengthSeconds != 0;
    }
    return boolSetting(d()->settingsKey(output) + isChunkingKey, false);
}

void Configuration::setChunkLength(int seconds, int output)
{
    ConfigurationPrivate *p = d();
    if (p->job.isRecording()) {
        qCWarning(lcLibrary) << "can't change output option whilst recording";
        return;
    }
    if (!supportsChunking()) {
        qCWarning(lcLibrary) << "Configuration::setChunkLength - chunking not supported";
        return;
    }
    // A negative length is no chunking at all.
    seconds = qMax(0, seconds);
    const Settings::Key key = p->settingsKey(output);
    if (p->rootKey.isValid()) {
        Settings::instance()->setValue(key + chunkLengthKey, seconds);
        // A length of 0 also clears the stored flag, which chunkingEnabled() reads for the live
        // output. A positive length does not set the flag; that is left to setChunkingEnabled().
        if (seconds == 0)
            Settings::instance()->setValue(key + isChunkingKey, false);
    }
    if (!p->haveConfigurationJobs()) {
        p->output(output).outputData.chunkLengthSeconds = seconds;
        return;
    }
    jobsPass(p->configurationJobs, this, output, true, true, false,
        [seconds, output](Job &job) { return job.setChunkLength(seconds, output); });
}

// Reads the length in force and not the stored one, so after chunking was switched off this gives
// 0 although the settings still hold a length.
int Configuration::chunkLength(int output) const
{
    if (d()->haveConfigurationJobs())
        return d()->configurationJobs.first()->output(output).chunkLengthSeconds;
    return d()->output(output).outputData.chunkLengthSeconds;
}

void Configuration::setCropCoordinates(const QRect &rect, int output, bool)
{
    ConfigurationPrivate *p = d();
    if (p->job.isRecording()) {
        qCWarning(lcLibrary) << "can't change crop option whilst recording";
        return;
    }
    if (!supportsCropping()) {
        qCWarning(lcLibrary) << "Configuration::setCropCoordinates - crop not supported";
        return;
    }
    if (p->rootKey.isValid()) {
        // An invalid rectangle replaces the stored crop with a null string, so its coordinates
        // never reach the settings. The live output and the jobs are handed the rectangle as
        // given.
        QVariant text = QString();
        if (validRect(rect)) {
            text = rect;
            Qorm::SystemData::variantToJSONFriendly(QVariant::Rect, text);
        }
        Settings::instance()->setValue(p->settingsKey(output) + croppingRectKey, text);
    }
    if (!p->haveConfigurationJobs()) {
        p->output(output).outputData.croppingRect.set(rect);
        return;
    }
    jobsPass(p->configurationJobs, this, output, true, true, false,
        [&rect, output](Job &job) { return job.setCropCoordinates(rect, output); });
}

QRect Configuration::cropCoordinates(int output) const
{
    if (d()->haveConfigurationJobs()) {
        const JobOutputData &out = d()->configurationJobs.first()->output(output);
        return out.croppingRect.isPresent() ? out.croppingRect.value() : QRect();
    }
    // For the live output the crop comes from the settings, not from the output. The stored value
    // must be text, convert to a rectangle and have its edges in order; if one of these fails, the
    // answer is a null QRect.
    const QVariant stored = Settings::instance()->value(d()->settingsKey(output) + croppingRectKey, QString());
    if (stored.type() != QVariant::String)
        return QRect();
    QVariant value = stored;
    if (!Qorm::SystemData::variantFromJSONFriendly(QVariant::Rect, value) || value.type() != QVariant::Rect)
        return QRect();
    const QRect rect = value.toRect();
    return validRect(rect) ? rect : QRect();
}

void Configuration::setEnabledAudioChannels(const QBitArray &channels, int output, bool store)
{
    ConfigurationPrivate *p = d();
    if (p->job.isRecording()) {
        qCWarning(lcLibrary) << "can't change output option whilst recording";
        return;
    }
    if (store && p->rootKey.isValid())
        Settings::instance()->setValue(p->settingsKey(output) + audioChannelsKey, channels);
    if (!p->haveConfigurationJobs()) {
        p->output(output).outputData.audioChannels.set(channels);
        return;
    }
    // Without store a change stops at the live output, and jobs keep their channels.
    if (!store)
        return;
    // Only the last switch is set, so a changed job raises (0, size), and the closing (size, size)
    // ends the run.
    jobsPass(p->configurationJobs, this, output, false, false, true,
        [&channels, output](Job &job) { return job.setAudioChannels(channels, output); });
}

QBitArray Configuration::enabledAudioChannel(int output) const
{
    if (d()->haveConfigurationJobs())
        return d()->jobsEnabledAudioChannels(output);
    const JobOutputData &out = d()->output(output).outputData;
    // An output that holds no choice of channels answers with an empty array.
    return out.audioChannels.isPresent() ? out.audioChannels.value() : QBitArray();
}

void Configuration::setEnabledDataChannels(bool enabled, int output)
{
    ConfigurationPrivate *p = d();
    if (p->job.isRecording()) {
        qCWarning(lcLibrary) << "can't change output option whilst recording";
        return;
    }
    if (p->rootKey.isValid())
        Settings::instance()->setValue(p->settingsKey(output) + dataChannelsKey, enabled);
    if (!p->haveConfigurationJobs()) {
        p->output(output).outputData.captureData.set(enabled);
        return;
    }
    jobsPass(p->configurationJobs, this, output, true, false, false,
        [enabled, output](Job &job) { return job.setDataChannels(enabled, output); });
}

// Answers from the live output whether or not jobs are set; an option that holds no value counts
// as off.
bool Configuration::enabledDataChannel(int output) const
{
    const JobOutputData &out = d()->output(output).outputData;
    return out.captureData.isPresent() && out.captureData.value();
}

// ---- readiness

bool Configuration::canRecord(int output) const
{
    // The tests build on each other: the mount is asked of a connected server only, and the disk
    // figures count only for a mounted space. The first failure ends the check.
    if (!haveValidSource() || !outputFormat(output).isValid())
        return false;
    Server *s = server();
    if (!s || !s->connected())
        return false;
    const Qorm::MediaSpaceData space = mediaSpace(output);
    if (!s->isMounted(space))
        return false;
    // The last known disk use answers; an old one is read again without waiting.
    bool young = false;
    const DiskInfo info = s->knownMediaSpaceDiskInfo(space, &young);
    // The refresh does not change this answer, which still uses the older figures; a later call
    // can profit from it.
    if (!young)
        d()->refreshDiskInfo(space);
    // Both limits must hold. 2 GiB free at 98 percent passes, 2 GiB at 99 percent fails, and 500
    // MiB fails at any percentage. Exactly 1 GiB is enough.
    return info.available >= minimumFreeBytes && info.usagePercent < maximumUsagePercent;
}

// Only the second output, index 1, can be disabled, and the first output's format decides it. With
// dual HD forbidden, a first output 1920 wide disables it, while one 720 wide or without a valid
// format leaves it on.
bool Configuration::isOutputEnabled(int output) const
{
    if (output != 1)
        return true;
    const OutputFormat first = outputFormat(0);
    return !(first.isValid() && first.frameFormat().width() >= 721 && !allowDualHD());
}

bool Configuration::allowDualHD() const
{
    return boolSetting(allowDualHDKey, true);
}

bool Configuration::isRecording() const
{
    return d() && d()->job.isRecording();
}

// Needs a private object, unlike isRecording(), which tests for one.
int Configuration::captureID() const
{
    return d()->job.captureID();
}

bool Configuration::isRunning() const
{
    return d()->job.isRunning();
}

void Configuration::shutdown()
{
    if (d())
        d()->shutdown();
}

// ---- media spaces

QList<Qorm::MediaSpaceData> Configuration::allowedMediaSpaces() const
{
    // The custom configuration narrows the list only when it is valid. The format plays no part
    // here; allowedMediaSpacesForFormat() applies it as a second step.
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    QList<Qorm::MediaSpaceData> allowed;
    for (const Qorm::MediaSpaceData &space : Storage::Server::instance()->mediaSpaces()) {
        if (space.isReadOnly() || space.isArchive() || !space.removed().isNull() || !space.isFastAccess())
            continue;
        if (configuration.isValid() && !configuration.isMediaSpaceEnabled(space))
            continue;
        allowed << space;
    }
    return allowed;
}

// An invalid format gives an empty list, although validMediaSpace() alone would accept any valid
// space for it. The order of spaces is kept, and setOutputFormat() takes the first entry as its
// choice.
QList<Qorm::MediaSpaceData> Configuration::allowedMediaSpacesForFormat(
    const QList<Qorm::MediaSpaceData> &spaces, const OutputFormat &format) const
{
    QList<Qorm::MediaSpaceData> allowed;
    if (!format.isValid())
        return allowed;
    for (const Qorm::MediaSpaceData &space : spaces)
        if (validMediaSpace(format, space))
            allowed << space;
    return allowed;
}

Qorm::MediaSpaceData Configuration::mediaSpace(int output) const
{
    if (d()->haveConfigurationJobs())
        return d()->jobsMediaSpace(output);
    return d()->output(output).mediaSpace;
}

// Takes the folder from the jobs or from the setting for this output and space. If nothing usable
// is left after cleaning, the space's default folder for the wrapper is returned, so callers need
// no fallback of their own.
QString Configuration::outputDirectory(const Qorm::MediaSpaceData &space, int output) const
{
    const Qorm::Wrapper wrapper = d()->output(output).outputData.container;
    QString directory;
    if (d()->haveConfigurationJobs())
        directory = d()->jobsOutputDirectory(output);
    else
        directory
            = Settings::instance()
                  ->value(d()->settingsKey(output) + Settings::Key(mediaSpaceKeySegment(space.name())) + outputDirKey,
                      QString())
                  .toString();
    // Through the location's cleaning, so a folder that climbs out of the space is none.
    const QString cleaned = locationOn(space, directory).directory();
    if (cleaned.isEmpty() || !space.isValidDirectory(cleaned, wrapper))
        directory = space.defaultDirectory(wrapper);
    else
        directory = cleaned;
    qCDebug(lcLibrary) << "outputDirestory return dir" << directory;
    return directory;
}

void Configuration::setMediaSpace(const Qorm::MediaSpaceData &space, int output, bool store)
{
    ConfigurationPrivate *p = d();
    // Copied before the output is overwritten, as the old space is still needed for the comparison
    // and for the unmount below.
    const Qorm::MediaSpaceData old = p->output(output).mediaSpace;
    const bool live = !p->haveConfigurationJobs();
    // The same space counts as settled only while it is mounted, so choosing it again after its
    // mount was lost mounts it anew. Without a server there is nothing to mount, and the same id
    // is enough.
    const auto alreadyThere = [&] {
        Server *s = server();
        return space.mediaSpaceUUID() == old.mediaSpaceUUID() && (!s || s->isMounted(space));
    };
    if (store && live) {
        if (alreadyThere())
            return;
        Output &out = p->output(output);
        out.outputData.locations = {locationOn(space, outputDirectory(space, output))};
        out.mediaSpace = space;
        if (p->rootKey.isValid())
            Settings::instance()->setValue(p->settingsKey(output) + mountPointKey, space.name());
    }
    qCDebug(lcLibrary) << "setMediaSpace:" << space.name();
    if (store && !live) {
        const JobPointers jobs = p->configurationJobs;
        bool changed = false;
        int n = 0;
        for (const JobPointer &job : jobs) {
            // Counts jobs that lack the output as well, so progress is measured against the whole
            // list.
            ++n;
            if (output < 0 || output >= job->outputCount())
                continue;
            if (job->setOutputDestination(space, outputDirectory(space, output), output)) {
                emit updatingConfiguration(n, jobs.size());
                job->updateJobData();
                changed = true;
            }
            QCoreApplication::processEvents();
        }
        emit updatingConfiguration(jobs.size(), jobs.size());
        // No job took the new space, so the mounts stay as they are and no change is reported.
        if (!changed)
            return;
    }
    // Only an active channel touches the server's mounts; an inactive one just keeps the choice
    // and reports it.
    if (isActive()) {
        if (alreadyThere())
            return;
        if (Server *s = server()) {
            // The old space is released before the new one is requested, and only if the server
            // really has it mounted.
            if (old.isValid() && s->isMounted(old))
                s->unmount(old);
            if (space.isValid()) {
                // Both are told once the mount and its disk use are in; an answer for a server
                // given up meanwhile tells nothing.
                QPointer<ConfigurationPrivate> self(p);
                QPointer<Server> asked(s);
                const auto tell = [self, asked] {
                    // The answer can arrive after the configuration or the server was deleted, so
                    // the guarded pointers are tested before anything is read through them.
                    if (!self || self->isShutdown || !asked || self->liveServer() != asked)
                        return;
                    self->emitValueChanged(CAN_RECORD);
                    self->emitValueChanged(MOUNT_POINT);
                };
                // A space that is already mounted needs no mount, but its disk use is still
                // fetched first, because canRecord() judges by those figures as soon as CAN_RECORD
                // goes out.
                if (!s->isMounted(space))
                    s->mountAsync(space, tell);
                else
                    s->fetchMediaSpaceDiskInfo(space, [tell](const DiskInfo &) { tell(); });
                // The callback sends the signals, so the immediate ones below must be skipped.
                return;
            }
        }
    }
    // Reached when there is no answer to wait for: the channel is inactive, has no server, or was
    // given an invalid space.
    p->emitValueChanged(CAN_RECORD);
    p->emitValueChanged(MOUNT_POINT);
}

void Configuration::setOutputDirectory(
    const Qorm::MediaSpaceData &space, const QString &directory, int output, bool store)
{
    ConfigurationPrivate *p = d();
    const Qorm::Wrapper wrapper = p->output(output).outputData.container;
    // The live output and its setting change whether or not store is set; store decides only about
    // the jobs.
    if (!p->haveConfigurationJobs()) {
        // The folder is stored as given, before any check, because outputDirectory() cleans and
        // checks it on each read.
        if (p->rootKey.isValid())
            Settings::instance()->setValue(
                p->settingsKey(output) + Settings::Key(mediaSpaceKeySegment(space.name())) + outputDirKey, directory);
        JobOutputLocationData location = locationOn(space, directory);
        if (location.directory().isEmpty() || !space.isValidDirectory(location.directory(), wrapper))
            location.setDirectory(space.defaultDirectory(wrapper));
        Output &out = p->output(output);
        out.mediaSpace = space;
        out.outputData.locations = {location};
        return;
    }
    if (!store)
        return;
    // For jobs only an empty folder is replaced by the default here; any other text goes on to
    // setOutputDestination() as it is.
    const QString folder = directory.isEmpty() ? space.defaultDirectory(wrapper) : directory;
    const JobPointers jobs = p->configurationJobs;
    int n = 0;
    for (const JobPointer &job : jobs) {
        ++n;
        if (output < 0 || output >= job->outputCount())
            continue;
        if (job->setOutputDestination(space, folder, output)) {
            emit updatingConfiguration(n, jobs.size());
            job->updateJobData();
        }
        QCoreApplication::processEvents();
    }
    emit updatingConfiguration(jobs.size(), jobs.size());
}

// ---- metadata and required fields

JobOutputData Configuration::outputMetaData(int output) const
{
    // For several jobs the result keeps what they agree on. It starts as the first job's data, and
    // each further job clears the fields in which it differs: tapes A, A and B give an empty tape.
    // Fields that are not compared, such as the chunk length, stay those of the first job.
    const JobPointers &jobs = d()->configurationJobs;
    if (jobs.isEmpty())
        return d()->output(output).outputData;
    JobOutputData result = jobs.first()->output(output);
    if (jobs.size() == 1)
        return result;
    QVariantMap custom = result.customData();
    for (int j = 1; j < jobs.size(); ++j) {
        const JobOutputData &other = jobs.at(j)->output(output);
        if (result.clipname != other.clipname)
            result.clipname.clear();
        // The sizes are compared first, so at(t) stays in range for both lists.
        bool sameTokens = result.clipnameTokens.size() == other.clipnameTokens.size();
        for (int t = 0; sameTokens && t < other.clipnameTokens.size(); ++t)
            sameTokens = result.clipnameTokens.at(t) == other.clipnameTokens.at(t);
        if (!sameTokens)
            result.clipnameTokens.clear();
        for (auto field : {&JobOutputData::project, &JobOutputData::tape, &JobOutputData::scene, &JobOutputData::take,
                 &JobOutputData::comment})
            if (result.*field != other.*field)
                (result.*field).clear();
        const QVariantMap otherCustom = other.customData();
        for (auto it = custom.begin(); it != custom.end();) {
            // A custom entry survives only if the other job has the same key with an equal value;
            // contains() tells a missing key from one with an empty value. erase() returns the
            // next entry, so the iterator advances by itself only when an entry is kept.
            if (!otherCustom.contains(it.key()) || otherCustom.value(it.key()) != it.value())
                it = custom.erase(it);
            else
                ++it;
        }
    }
    result.setCustomData(custom);
    return result;
}

bool Configuration::setOutputMetaData(const QString &key, const QVariant &value, bool flag)
{
    return d()->setOutputMetaData(key, value, flag);
}

void Configuration::clearOutputMetaData()
{
    d()->clearOutputMetaData();
}

void Configuration::setAutoClipName(const QString &name, const StringTokenList &tokens)
{
    d()->setAutoClipName(name, tokens);
}

void Configuration::setExplicitClipName(const QString &name, const StringTokenList &tokens)
{
    d()->setExplicitClipName(name, tokens);
}

void Configuration::setClipNameToken(int index, const StringToken &token)
{
    d()->setClipNameToken(index, token);
}

void Configuration::setClipNameTokens(const StringTokenList &tokens)
{
    d()->setClipNameTokens(tokens);
}

RequiredFields Configuration::requiredFields() const
{
    RequiredFields fields {{tr("Clip name"), QStringLiteral("clipname"), false}};
    // Remembers what is already listed, so a configuration that also names the clip name or the
    // tape does not add it twice.
    QList<Search::Field> taken {Search::CLIPNAME};
    bool universal = false;
    // One live output with the Universal wrapper is enough to make the tape a required field.
    for (int i = 0; i < d()->outputCount(); ++i)
        if (d()->output(i).outputData.container == Qorm::Universal)
            universal = true;
    if (universal) {
        fields.append({tr("Tape"), QStringLiteral("tape"), false});
        taken << Search::TAPE;
    }
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    if (!configuration.isValid())
        return fields;
    for (const Search::Field field : configuration.data().requiredFields()) {
        if (taken.contains(field))
            continue;
        taken << field;
        // The key must match the texts that checkRequiredFields() compares with, so comments get
        // the singular "comment"; other fields use their name in lower case.
        const QString key
            = field == Search::COMMENTS ? QStringLiteral("comment") : Search::fieldAsString(field).toLower();
        fields.append({Search::fieldAsUserName(field), key, false});
    }
    qCDebug(lcLibrary) << "Configuration::requiredFields:" << configuration.name();
    for (const Qorm::CustomMetaDataFieldData &custom :
        configuration.requiredFields(Qorm::CustomMetaDataFieldData::Assets)) {
        qCDebug(lcLibrary) << "Adding custom field:" << custom.name();
        // The last value marks the field as custom, which makes checkRequiredFields() look it up
        // in the custom data by its key.
        fields.append({custom.name(), custom.key(), true});
    }
    return fields;
}

bool Configuration::checkRequiredFields()
{
    const RequiredFields fields = requiredFields();
    // Only output 0 is checked. With several jobs a field in which they differ has been cleared by
    // the merge, so it counts as missing here.
    const JobOutputData metadata = outputMetaData(0);
    QStringList missing;
    for (const RequiredField &field : fields) {
        QString value;
        if (field.isCustom)
            value = metadata.customData(field.key).toString();
        else if (field.key == QLatin1String("clipname"))
            value = metadata.clipnameTokens.isEmpty() ? metadata.clipname : QStringLiteral("dummy");
        else if (field.key == QLatin1String("project"))
            value = metadata.project;
        else if (field.key == QLatin1String("scene"))
            value = metadata.scene;
        else if (field.key == QLatin1String("take"))
            value = metadata.take;
        else if (field.key == QLatin1String("tape"))
            value = metadata.tape;
        else if (field.key == QLatin1String("comment"))
            value = metadata.comment;
        if (value.isEmpty())
            missing << field.name;
    }
    if (missing.isEmpty())
        return true;
    // The names are gathered first, so listeners hear of the missing fields in one signal and not
    // one by one.
    emit needRequiredFields(missing);
    return false;
}

// Answers for a single field by the same rules as requiredFields(), without building the list, so
// a change to the rules belongs in both. Custom metadata fields are not covered, as they have no
// Search::Field.
bool Configuration::isRequiredField(Search::Field field) const
{
    if (field == Search::CLIPNAME)
        return true;
    if (field == Search::TAPE)
        for (int i = 0; i < d()->outputCount(); ++i)
            if (d()->output(i).outputData.container == Qorm::Universal)
                return true;
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    return configuration.isValid() && configuration.data().requiredFields().contains(field);
}

bool Configuration::checkAudioAllowed()
{
    qCWarning(lcLibrary) << "TODO restore max audio channel checks if needed";
    return true;
}

// Returns true only if a counter moved. No valid configuration, no clip name format, or a format
// without an auto-increment token gives false.
bool Configuration::autoIncrementStringToken()
{
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    if (!configuration.isValid() || !configuration.data().clipNameFormat().isPresent())
        return false;
    bool advanced = false;
    // The counters are the template's, shared by every channel of the program.
    for (const StringToken &token : configuration.data().clipNameFormat().value())
        if (token.insertType() == StringToken::AutoIncrement) {
            token.incrementCounter();
            advanced = true;
        }
    return advanced;
}

// ---- signal connections

namespace {

// Shared by the three connect methods; name serves only to tell in the warning which of them was
// called.
void connectNamed(Configuration *c, const char *signal, QObject *target, const char *member, const char *name)
{
    if (!target) {
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("Configuration::%1 - no target for connection to").arg(QLatin1String(name)) << member;
        return;
    }
    if (!QObject::connect(c, signal, target, member))
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("Configuration::%1 - failed to connect").arg(QLatin1String(name));
}

// Qt refuses a null target combined with a member, so that case ends in the warning and does not
// cut off every receiver as disconnectConfigurationChanged() does.
void disconnectNamed(Configuration *c, const char *signal, QObject *target, const char *member, const char *name)
{
    if (!QObject::disconnect(c, signal, target, member))
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("Configuration::%1 - failed to disconnect").arg(QLatin1String(name));
}

// Written as SIGNAL() would give them, with the leading 2. The texts must match the declared
// signals, since a mismatch shows only at run time as a failed connection.
const char recordingFailedSignal[] = "2recordingFailed( const QString& )";
const char diskFillingUpSignal[] = "2diskFillingUp( const QString&, int )";
const char diskFilledUpSignal[] = "2diskFilledUp( const QString& )";

} // namespace

void Configuration::connectRecordingFailed(QObject *target, const char *member)
{
    connectNamed(this, recordingFailedSignal, target, member, "connectRecordingFailed");
}

void Configuration::connectDiskFillingUp(QObject *target, const char *member)
{
    connectNamed(this, diskFillingUpSignal, target, member, "connectDiskFillingUp");
}

void Configuration::connectDiskFilledUp(QObject *target, const char *member)
{
    connectNamed(this, diskFilledUpSignal, target, member, "connectDiskFilledUp");
}

void Configuration::disconnectRecordingFailed(QObject *target, const char *member)
{
    disconnectNamed(this, recordingFailedSignal, target, member, "disconnectRecordingFailed");
}

void Configuration::disconnectDiskFillingUp(QObject *target, const char *member)
{
    disconnectNamed(this, diskFillingUpSignal, target, member, "disconnectDiskFillingUp");
}

void Configuration::disconnectDiskFilledUp(QObject *target, const char *member)
{
    disconnectNamed(this, diskFilledUpSignal, target, member, "disconnectDiskFilledUp");
}

} // namespace Ingest

QDebug &operator<<(QDebug &debug, const Ingest::Configuration *configuration)
{
    if (!configuration) {
        debug << "Configuration [INVALID]";
        return debug;
    }
    // The cast prints the address; without it this line would pick this same operator again and
    // recurse without end.
    debug << static_cast<const void *>(configuration);
    if (Ingest::Server *server = configuration->server())
        debug << server->host() << configuration->isActive();
    else
        debug << "(not connected)";
    return debug;
}
