// Feeds fuzzed bytes to the readers of the metadata service's replies to the shared-resource,
// clip listing, default-folder, interchange, comment-thread and proxy-link requests. The
// first byte picks the reader.
#include "FuzzSupport.h"

#include "records/assets/ClipData.h"
#include "records/assets/PlaceholderData.h"
#include "records/assets/SharedResourceData.h"
#include "records/interchange/InterchangeData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/proxies/ProxyLinkData.h"
#include "services/metadata/ClipReplyReaders.h"
#include "services/metadata/RecordRequests.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply = fuzzBytes(data, size, 1);
    using namespace Metadata::Requests;
    Util::JSONClientLastError unbound;
    switch (data[0] % 9) {
    case 0: {
        // A reply that is no JSON gives no links.
        const QList<Qorm::ProxyLinkData> links = proxyLinksFromReply(reply, unbound);
        if (!JSON::JSONToVariant(reply).isValid())
            check(links.isEmpty());
        break;
    }
    case 1:
        clipProxyLinkDataFromReply(reply, unbound);
        break;
    case 2: {
        // One record or a list of them; anything else is no clip. Read unmarked.
        const QVariant value = JSON::JSONToVariant(reply);
        const QList<Qorm::ClipData> clips = clipsListOrSingleFromReply(reply, unbound);
        if (value.type() != QVariant::List && value.type() != QVariant::Map)
            check(clips.isEmpty());
        for (const Qorm::ClipData &clip : clips)
            check(!clip.isDirty());
        break;
    }
    case 3:
        check(!defaultDirectoryFromReply(reply, unbound).contains(QLatin1Char('"')));
        break;
    case 4: {
        const QVariant value = JSON::JSONToVariant(reply);
        const int expected = value.type() == QVariant::List ? value.toList().size() : 0;
        check(commentsFromReply(reply, unbound).size() == expected);
        embeddedCommentsFromReply(reply, unbound, "a log entry");
        break;
    }
    case 5:
        clipLogEntryCommentsFromReply(reply, 0, unbound);
        clipLogEntryCommentsFromReply(reply, 5, unbound);
        break;
    case 6:
        check(commentIdFromReply(reply) >= 0);
        break;
    case 7: {
        const Interchange::FileData file = interchangeFileFromReply(reply, QStringLiteral("_clip.aaf"));
        check(file.data == reply && file.fileName.size() == 36 + 9);
        break;
    }
    default: {
        for (const Qorm::SharedResourceData &resource : listFromReply<Qorm::SharedResourceData>(reply, QString()))
            check(!resource.isDirty());
        // Placeholder clips travel as the same kind of JSON object.
        Qorm::PlaceholderData placeholder;
        placeholder.fromJSON(JSON::JSONToVariant(reply));
        break;
    }
    }
    return 0;
}
