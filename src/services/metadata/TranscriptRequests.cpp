#include "records/transcripts/TranscriptionData.h"
#include "records/transcripts/TranscriptionSpeakerData.h"
#include "records/transcripts/TranscriptionWordData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"

#include <initializer_list>
#include <utility>

namespace Metadata {

namespace {

using IdCheck = std::pair<int, const char *>;

// The first id below 1 sets its text as the last error; then nothing may be sent.
bool idsValid(Util::JSONClientLastError &scope, std::initializer_list<IdCheck> checks)
{
    for (const IdCheck &check : checks) {
        if (check.first < 1) {
            scope.set(QString::fromUtf8(check.second));
            return false;
        }
    }
    return true;
}

QString transcriptsPath(int clipId)
{
    return QStringLiteral("/clips/%1/transcripts").arg(clipId);
}

QString transcriptPath(int clipId, int transcriptId)
{
    return transcriptsPath(clipId) + QStringLiteral("/%1").arg(transcriptId);
}

QString switches(bool words, bool statistics, bool summaries)
{
    return QStringLiteral("words=%1&statistics=%2&summaries=%3")
        .arg(Requests::trueFalse(words), Requests::trueFalse(statistics), Requests::trueFalse(summaries));
}

// Each text encoded on its own, so that a "," or "&" inside one stays inside it.
QString joinedValues(const QStringList &texts)
{
    QStringList encoded;
    for (const QString &text : texts)
        encoded.append(Requests::pathSegment(text));
    return encoded.join(QLatin1Char(','));
}

const char *const invalidListClip = "Attempted to get all transcripts with an invalid clip id";
const char *const invalidGetClip = "Attempted to get a transcript with an invalid clip id";
const char *const invalidGetTranscript = "Attempted to get a transcript with an invalid transcript id";
const char *const invalidUpdateClip = "Attempted to update a transcript with an invalid clip id";
const char *const invalidUpdateTranscript = "Attempted to update a transcript with an invalid transcript id";
const char *const invalidCreateClip = "Attempted to create a transcript with an invalid clip id";

} // namespace

QList<Qorm::TranscriptionData> JSONClient::getClipTranscriptsWhere(int clipId, const QString &query)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidListClip}}))
        return {};
    return Requests::getList<Qorm::TranscriptionData>(
        *this, scope, transcriptsPath(clipId) + QLatin1Char('?') + query, QString());
}

QList<Qorm::TranscriptionData> JSONClient::getAllClipTranscripts(
    int clipId, bool words, bool statistics, bool summaries)
{
    return getClipTranscriptsWhere(clipId, switches(words, statistics, summaries));
}

QList<Qorm::TranscriptionData> JSONClient::getAllClipTranscriptsWithSpecificTimeUnit(
    int clipId, const QString &timeUnit)
{
    return getClipTranscriptsWhere(clipId, QStringLiteral("time_unit=") + Requests::pathSegment(timeUnit));
}

QList<Qorm::TranscriptionData> JSONClient::getAllClipTranscriptsWithSpecificTimeOffset(
    int clipId, const QString &timeOffset)
{
    return getClipTranscriptsWhere(clipId, QStringLiteral("time_offset=") + Requests::pathSegment(timeOffset));
}

QList<Qorm::TranscriptionData> JSONClient::getAllClipTranscriptsWithSpecificSource(int clipId, const QString &source)
{
    return getClipTranscriptsWhere(clipId, QStringLiteral("source=") + Requests::pathSegment(source));
}

QList<Qorm::TranscriptionData> JSONClient::getAllClipTranscriptsWithSpecificLanguage(
    int clipId, const QString &language)
{
    return getClipTranscriptsWhere(clipId, QStringLiteral("language=") + Requests::pathSegment(language));
}

Qorm::TranscriptionData JSONClient::getClipTranscript(
    int clipId, int transcriptId, bool words, bool statistics, bool summaries)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidGetClip}, {transcriptId, invalidGetTranscript}}))
        return {};
    return Requests::getOne<Qorm::TranscriptionData>(*this, scope,
        transcriptPath(clipId, transcriptId) + QLatin1Char('?') + switches(words, statistics, summaries), QString());
}

Qorm::TranscriptionData JSONClient::getClipTranscriptWithSpecificSpeakers(
    int clipId, int transcriptId, const QStringList &speakers)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidGetClip}, {transcriptId, invalidGetTranscript}}))
        return {};
    return Requests::getOne<Qorm::TranscriptionData>(*this, scope,
        transcriptPath(clipId, transcriptId) + QStringLiteral("?speaker=") + joinedValues(speakers), QString());
}

Qorm::TranscriptionData JSONClient::getClipTranscriptWithinTimeRange(
    int clipId, int transcriptId, const QStringList &ranges)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidGetClip}, {transcriptId, invalidGetTranscript}}))
        return {};
    return Requests::getOne<Qorm::TranscriptionData>(*this, scope,
        transcriptPath(clipId, transcriptId) + QStringLiteral("?range=") + joinedValues(ranges), QString());
}

QVariant JSONClient::getOriginalClipTranscript(int clipId, int transcriptId)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidGetClip}, {transcriptId, invalidGetTranscript}}))
        return {};
    QByteArray reply;
    if (!doGet(transcriptPath(clipId, transcriptId) + QStringLiteral("/?source_data=true"), scope, reply))
        return {};
    // The source data is whatever JSON the transcript came from; no JSON, or an error object, is none.
    const QVariant value = JSON::JSONToVariant(reply);
    if (!value.isValid() || Requests::isErrorObject(value)) {
        Requests::answeredOtherwise(scope, reply, value, QStringLiteral("a transcript's source data"));
        return {};
    }
    return value;
}

bool JSONClient::createClipTranscript(int clipId, Qorm::TranscriptionData &transcript)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidCreateClip}}))
        return false;
    return Requests::createWithRecordReply(*this, scope, QString(), transcriptsPath(clipId), transcript, 0);
}

bool JSONClient::createClipTranscript(int clipId, const QVariant &transcript)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidCreateClip}}))
        return false;
    QByteArray reply;
    if (!doPost(transcriptsPath(clipId), scope, JSON::VariantToJSON(transcript), reply))
        return false;
    Qorm::TranscriptionData stored;
    stored.fromJSON(JSON::JSONToVariant(reply));
    if (!stored.isValid()) {
        scope.set(QStringLiteral("Invalid reply"));
        return false;
    }
    return true;
}

bool JSONClient::updateClipTranscript(int clipId, Qorm::TranscriptionData &transcript, bool deleteSource)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidUpdateClip}, {transcript.getTranscriptId(), invalidUpdateTranscript}}))
        return false;
    QString path = transcriptPath(clipId, transcript.getTranscriptId());
    if (deleteSource)
        path += QStringLiteral("?delete_source=true");
    return Requests::update(*this, scope, QStringLiteral("API::updateClipTranscript:"), path, transcript);
}

bool JSONClient::updateClipTranscript(int clipId, int transcriptId, const QVariant &transcript)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope, {{clipId, invalidUpdateClip}, {transcriptId, invalidUpdateTranscript}}))
        return false;
    return doPut(transcriptPath(clipId, transcriptId), scope, JSON::VariantToJSON(transcript));
}

bool JSONClient::deleteClipTranscript(int clipId, int transcriptId)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to delete transcript with an invalid clip id"},
                {transcriptId, "Attempted to delete transcript with an invalid transcript id"}}))
        return false;
    return Requests::remove(*this, scope, QString(), transcriptPath(clipId, transcriptId));
}

Qorm::TranscriptionSpeakerData JSONClient::getClipTranscriptSpeaker(int clipId, int transcriptId, int speakerId)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to get a transcript's speaker with an invalid clip id"},
                {transcriptId, "Attempted to get a transcript's speaker with an invalid transcript id"},
                {speakerId, "Attempted to get a transcript's speaker with an invalid speaker id"}}))
        return {};
    return Requests::getOneById<Qorm::TranscriptionSpeakerData>(*this, scope,
        QStringLiteral("API::getClipTranscriptSpeaker"),
        transcriptPath(clipId, transcriptId) + QStringLiteral("/speakers"), speakerId, QString());
}

Qorm::TranscriptionWordData JSONClient::getClipTranscriptWord(int clipId, int transcriptId, int wordId)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to get a transcript's word with an invalid clip id"},
                {transcriptId, "Attempted to get a transcript's word with an invalid transcript id"},
                {wordId, "Attempted to get a transcript's word with an invalid word id"}}))
        return {};
    return Requests::getOneById<Qorm::TranscriptionWordData>(*this, scope, QStringLiteral("API::getClipTranscriptWord"),
        transcriptPath(clipId, transcriptId) + QStringLiteral("/words"), wordId, QString());
}

bool JSONClient::createClipTranscriptSpeaker(int clipId, int transcriptId, Qorm::TranscriptionSpeakerData &speaker)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to create a transcript's speaker with an invalid clip id"},
                {transcriptId, "Attempted to create a transcript's speaker with an invalid transcript id"}}))
        return false;
    return Requests::createWithRecordReply(
        *this, scope, QString(), transcriptPath(clipId, transcriptId) + QStringLiteral("/speakers"), speaker, 0);
}

bool JSONClient::createClipTranscriptWord(int clipId, int transcriptId, Qorm::TranscriptionWordData &word)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to create a transcript's word with an invalid clip id"},
                {transcriptId, "Attempted to create a transcript's word with an invalid transcript id"}}))
        return false;
    return Requests::createWithRecordReply(
        *this, scope, QString(), transcriptPath(clipId, transcriptId) + QStringLiteral("/words"), word, 0);
}

bool JSONClient::updateClipTranscriptSpeaker(int clipId, int transcriptId, Qorm::TranscriptionSpeakerData &speaker)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to update a transcript's speaker with an invalid clip id"},
                {transcriptId, "Attempted to update a transcript's speaker with an invalid transcript id"},
                {speaker.getSpeakerId(), "Attempted to update a transcript's speaker with an invalid speaker id"}}))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateClipTranscriptSpeaker:"),
        transcriptPath(clipId, transcriptId) + QStringLiteral("/speakers/%1").arg(speaker.getSpeakerId()), speaker);
}

bool JSONClient::updateClipTranscriptWord(int clipId, int transcriptId, Qorm::TranscriptionWordData &word)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to update a transcript's word with an invalid clip id"},
                {transcriptId, "Attempted to update a transcript's word with an invalid transcript id"},
                {word.getWordId(), "Attempted to update a transcript's word with an invalid word id"}}))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateClipTranscriptWord:"),
        transcriptPath(clipId, transcriptId) + QStringLiteral("/words/%1").arg(word.getWordId()), word);
}

bool JSONClient::deleteClipTranscriptSpeaker(int clipId, int transcriptId, int speakerId)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to delete transcript's speaker with an invalid clip id"},
                {transcriptId, "Attempted to delete  transcript's speaker with an invalid transcript id"},
                {speakerId, "Attempted to delete a transcript's speaker with an invalid speaker id"}}))
        return false;
    return Requests::remove(
        *this, scope, QString(), transcriptPath(clipId, transcriptId) + QStringLiteral("/speakers/%1").arg(speakerId));
}

bool JSONClient::deleteClipTranscriptWord(int clipId, int transcriptId, int wordId)
{
    Util::JSONClientLastError scope(this);
    if (!idsValid(scope,
            {{clipId, "Attempted to delete transcript's word with an invalid clip id"},
                {transcriptId, "Attempted to delete  transcript's word with an invalid transcript id"},
                {wordId, "Attempted to delete a transcript's word with an invalid word id"}}))
        return false;
    return Requests::remove(
        *this, scope, QString(), transcriptPath(clipId, transcriptId) + QStringLiteral("/words/%1").arg(wordId));
}

} // namespace Metadata
