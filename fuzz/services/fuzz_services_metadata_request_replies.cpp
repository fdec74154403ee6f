// Feeds fuzzed bytes to the readers of the metadata service's replies to the media-space,
// asset, capture, project, file and transcript requests: id and text lists, capture groups,
// asset events, UNC paths as JSON or data stream, transcript, project-entry and media-space
// lists, and pictures (at thumbnail size and within a browser cell's box); and to the words
// that say what came when a reply is not what was asked. The first byte picks the reader.
#include "FuzzSupport.h"

#include "records/assets/AssetCollectionData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/LocationData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/transcripts/TranscriptionData.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/ReplyShape.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply = fuzzBytes(data, size, 1);
    const QString dataStream = QString::fromLatin1(Util::QVariantContentType);
    using namespace Metadata::Requests;
    Util::JSONClientLastError unbound;
    switch (data[0] % 9) {
    case 0: {
        // None skipped: one id per element of a list.
        const QVariant value = JSON::JSONToVariant(reply);
        const QList<int> ids = idsFromReply(reply, unbound, "clip ids");
        check(ids.size() == (value.type() == QVariant::List ? value.toList().size() : 0));
        break;
    }
    case 1: {
        const QVariant value = JSON::JSONToVariant(reply);
        const QStringList texts = textsFromReply(reply, unbound, "project names");
        check(texts.size() == (value.type() == QVariant::List ? value.toList().size() : 0));
        break;
    }
    case 2: {
        for (const Qorm::CaptureData &capture : capturesFromReply(reply, unbound))
            check(!capture.isDirty());
        break;
    }
    case 3:
        assetEventsFromReply(reply, unbound);
        break;
    case 4:
        uncPathsFromReply(reply, QString(), unbound);
        break;
    case 5:
        uncPathsFromReply(reply, dataStream, unbound);
        break;
    case 6:
        for (const Qorm::TranscriptionData &transcript : listFromReply<Qorm::TranscriptionData>(reply, QString()))
            check(!transcript.isDirty());
        for (const Qorm::ProjectEntryData &entry : listFromReply<Qorm::ProjectEntryData>(reply, QString()))
            check(!entry.isDirty());
        for (const Qorm::MediaSpaceData &space : listFromReply<Qorm::MediaSpaceData>(reply, QString()))
            check(!space.isDirty());
        break;
    case 7: {
        // What came, in a few words on one line, whatever the bytes; a gateway's page is never shown.
        for (const QVariant &value : {JSON::JSONToVariant(reply), Util::qvariantFromContent(reply, dataStream)}) {
            const QString shape = Util::replyShape(reply, value);
            check(!shape.isEmpty() && !shape.contains(QLatin1Char('\n')) && shape.size() < 200);
        }
        const QString words = Util::failureWords(502, QString::fromUtf8(reply));
        check(!words.contains(QLatin1Char('\n')) && words.size() <= 203);
        check(!Util::isMarkup(QString::fromUtf8(reply)) || words == QLatin1String("Bad Gateway"));
        break;
    }
    default:
        // Small pictures only: the decoders' own limits are not what is tested here.
        if (reply.size() < 4096) {
            pictureFromReply(reply, unbound, QStringLiteral("the metadata service"));
            // As a browser cell reads it: no larger than its box.
            const QSize cell(26, 14);
            const QImage fitted = pictureFromReply(reply, unbound, QStringLiteral("the files service"), cell);
            check(fitted.isNull() || (fitted.width() <= cell.width() && fitted.height() <= cell.height()));
        }
        break;
    }
    return 0;
}
