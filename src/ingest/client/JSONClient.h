#pragma once

#include "ingest/client/ServerType.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "records/ingest/CodecData.h"
#include "records/ingestjobs/JobData.h"
#include "records/ingestserver/CaptureDescription.h"
#include "records/ingestserver/ChannelData.h"
#include "records/ingestserver/ChannelGroupData.h"
#include "records/ingestserver/OutputFormat.h"
#include "records/ingestserver/PreviewDescription.h"
#include "records/ingestserver/Source.h"
#include "records/ingestserver/SourceConfigurationData.h"
#include "records/ingestserver/SourceProperty.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "services/client/JSONClient.h"
#include "util/qorm/Wrapper.h"

#include <QDateTime>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QUuid>
#include <QVariantList>

namespace Ingest {

// The REST client of one ingest server (or a Tovax or transcode server reached the same way).
// Host, port, scheme, credentials, server id and type are fixed at construction; every request
// blocks the calling thread and leaves its failure in the thread's last REST error.
//
// The capture endpoints (running captures, their thumbnails and preview ports, all output
// formats, the connection check) belong to an older server API: they go straight to the pooled
// connection, without the "/ingest" prefix, the request headers or a retry.
class JSONClient : public Qorm::JSONClient
{
public:
    // The registry's form: no credentials, the server's id, scheme and port by type (an unknown
    // type keeps HTTPS and 12114).
    JSONClient(const QHostAddress &host, const QUuid &serverID, ServerType type = IngestServer);
    // The user's form, without a server id: HTTPS, port 12184 for a transcode server, 12114 for
    // any other.
    JSONClient(const QHostAddress &host, const Credentials &credentials, ServerType type = IngestServer);
    JSONClient(
        const QHostAddress &host, const QString &userName, const QString &password, ServerType type = IngestServer);
    ~JSONClient() override;

    // Null when the client was made without a known id.
    QUuid serverID() const { return m_serverID; }
    ServerType serverType() const { return m_serverType; }

    // GET "/version" answered with 200.
    bool isConnected();
    // The running captures in reply order. Entries without a server id or job id are kept, and
    // set "GET: 'getCaptureDescriptions' invalid description".
    QList<CaptureDescription> getCaptureDescriptions();
    // The capture's live picture; a null image when there is none (the reply is no picture, or
    // the request failed). An image, not a pixmap, so that worker threads may call it.
    QImage getCaptureThumbnail(const CaptureDescription &capture);
    // Where the capture's live preview is served; the default description on failure. A reply
    // without an address or with a port 0 is returned and sets "POST: 'getPreviewPorts' invalid
    // description".
    PreviewDescription getPreviewPorts(const CaptureDescription &capture);
    // The formats that read, in reply order: a data stream from an ingest server, JSON from others.
    QList<OutputFormat> getAllOutputFormats();

    // Every request below goes under "/ingest" with the base's headers and retry rule, and reports
    // failure by its result with the details in the thread's last error. A one-record read whose
    // reply is no JSON object, and a list read whose reply is no JSON list, also set "Invalid
    // reply"; list elements a record cannot read are skipped without a text.

    // Jobs. A failed chunk, stop or camera switch replaces the base's record by its own text,
    // with the job in braces and the reply body. The job's password is never logged.
    // The new job's id; null when the POST fails or the reply is no JSON string.
    QUuid createJob(const JobData &job);
    bool updateJob(const JobData &job);
    bool startJob(const QUuid &job);
    bool chunkJob(const QUuid &job, const Media::Timecode &at);
    bool stopJob(const QUuid &job);
    bool switchCamera(const QUuid &job, int camera);
    // The job's current timecode with the rate its text names; null when it does not parse.
    Media::Timecode getJobTimecode(QUuid job);
    JobData getJob(QUuid job);
    QList<JobData> getAllJobs();
    QList<JobData> getJobsByUser(const QString &user);
    QList<JobData> getJobsByType(JobType type);
    QList<JobData> getJobsByChannel(int channelID);
    bool deleteJob(const QUuid &job);

    // Channels and channel groups.
    QList<ChannelData> getAllChannels();
    ChannelData getChannel(int channelID);
    // The new group's id (0 when the reply is no number); -1 when the POST fails.
    int createChannelGroup(const ChannelGroupData &group);
    QList<ChannelGroupData> getAllChannelGroups();
    ChannelGroupData getChannelGroup(int groupID);
    QList<ChannelGroupClipData> getClipNamesForChannelGroup(int groupID, const QString &name);
    bool updateChannelGroup(const ChannelGroupData &group);
    bool deleteChannelGroup(int groupID);

    // Server settings; a failed read gives 0 or false.
    bool setNumberOfChannels(unsigned char channels);
    unsigned char getNumberOfChannels();
    bool setFileIngestEnabled(bool enabled);
    bool getFileIngestEnabled();
    bool setAddClipToProjectEnabled(bool enabled);
    bool getAddClipToProjectEnabled();
    bool getSDIIngestSupported();
    bool getNDIIngestSupported();

    // Inputs and the source types inputs are added from.
    QList<Source> getAllInputs(bool withProperties);
    QList<Source> getInputs(int channelID);
    Source getInput(QUuid input, bool withProperties);
    // The input's live picture and, when asked for, the timecode of its "X-Timecode" header;
    // either may be null.
    QPair<QImage, Media::Timecode> getInputThumbnailHelper(const QUuid &input, int width, bool withTimecode);
    QImage getInputThumbnail(const QUuid &input, int width);
    QPair<QImage, Media::Timecode> getInputThumbnailWithTimecode(const QUuid &input, int width);
    Media::Timecode getInputTimecode(const QUuid &input, const Media::FrameRate &rate);
    // An empty name sends nothing and leaves the last error as it was.
    SourceConfigurationData getSourceConfigurationData(const QString &name);
    QList<SourceConfigurationData> allSourceConfigurationData();
    Source addInputSource(const SourceConfigurationData &configuration);
    bool removeInputSource(const QUuid &input);
    bool updateInputSourceSetting(const QUuid &input, const QList<SourceProperty> &properties);

    // Storage locations (media spaces) that recordings can go to.
    QList<Qorm::MediaSpaceData> getAllLocations();
    QList<Qorm::MediaSpaceData> getLocations(Qorm::MediaSpaceType type);
    // Asked for as a data stream; the reply is read by the type it names (a data stream, or
    // JSON), and only a list of maps is taken.
    QList<Qorm::MediaSpaceData> getLocations(int configurationID, const Qorm::CodecData &codec);
    Qorm::MediaSpaceData getLocation(QUuid location);
    QList<Qorm::MediaSpaceData> getLocationsForOutput(QUuid output);
    // Appends the elements that read as valid media spaces; opens a last-error scope of its own,
    // which keeps the text of the last element refused.
    void getLocationListFromJSON(const QList<QVariant> &elements, QList<Qorm::MediaSpaceData> &locations);

    // Output formats. getAllOutputs replaces the list's contents (also after a failure) and
    // returns its new size.
    int getAllOutputs(QList<OutputFormat> &formats);
    OutputFormat getOutput(QUuid output);
    QList<OutputFormat> getOutputs(int channelID, QUuid input, Media::FrameRate rate, Qorm::Wrapper wrapper,
        int configurationID, bool allowUpScaling, bool allowDownScaling, bool allowIpConvert);

    // The server's clock in local time, and a source's timecode; invalid and null on failure.
    QDateTime getQtTime(QUuid source);
    Media::Timecode getTimecode(QUuid source);

    // The bodies of the two capture requests: the thumbnail's names the job without braces, the
    // preview's with them.
    static QByteArray thumbnailRequestBody(const CaptureDescription &capture);
    static QByteArray previewPortsRequestBody(const CaptureDescription &capture);
    // The reply readers, shared with the fuzz targets.
    static QList<CaptureDescription> capturesFromReply(const QByteArray &body, bool *allValid = nullptr);
    static QImage thumbnailFromReply(const QByteArray &body);
    static PreviewDescription previewFromReply(const QByteArray &body);
    static QList<OutputFormat> outputFormatsFromReply(const QByteArray &body, const QString &contentType);
    // The readers of the "/ingest" replies, shared with the fuzz targets. listFromReply is false
    // when the body is no JSON list; recordFromReply when it is no JSON object.
    using Qorm::JSONClient::listFromReply;
    using Qorm::JSONClient::recordFromReply;
    // The job as the debug log shows it: pretty-printed, without "password".
    static QString jobForLog(const JobData &job);
    // A location reply by the content type it names: a data stream is read with the checked
    // reader, anything else as JSON. False unless it holds a list of maps.
    static bool locationsFromReply(const QByteArray &body, const QString &contentType, QVariantList &elements);
    // The body of "/inputs/%1/timecode": a JSON string or bare text, at the given rate. Sets
    // *error to the failure text.
    static Media::Timecode inputTimecodeFromReply(
        const QByteArray &body, const Media::FrameRate &rate, QString *error = nullptr);
    static Media::Timecode timecodeFromText(const QByteArray &text);

private:
    QUuid m_serverID;
    ServerType m_serverType = IngestServer;
};

} // namespace Ingest
