/*
 * Turns the bodies of replies into ids, texts, records, paths and pictures; nothing is sent from
 * here. Readers that are given a last-error scope check the shape of the reply first and record a
 * mismatch there, so the scope is what tells an empty list from a wrong reply. Those without a
 * scope leave the caller only the returned value to judge by.
 */
#include "services/metadata/ReplyReaders.h"
#include "records/assets/AssetCollectionData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/LocationData.h"
#include "records/base/OwnerData.h"
#include "records/projects/SequenceData.h"
#include "services/metadata/RecordRequests.h"
#include "util/images/UtilImage.h"
#include "util/json/JSON.h"
#include "util/json/JsonText.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClient.h"
#include "util/rest/ReplyShape.h"

#include <QUrl>
#include <QVariant>

namespace Metadata::Requests {

// Gives one id per element, in reply order. An element that is no number is kept as 0 rather than
// dropped, so [7, "x", 9] gives 7, 0, 9 and positions still match the reply.
QList<int> idsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope, const char *what)
{
    QList<int> ids;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!listReply(reply, value, scope, what))
        return ids;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements)
        ids.append(element.toInt());
    return ids;
}

// Numbers are converted to their text, while an element with no text form, such as a nested
// object, stands as an empty string in its place.
QStringList textsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope, const char *what)
{
    QStringList texts;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!listReply(reply, value, scope, what))
        return texts;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements)
        texts.append(element.toString());
    return texts;
}

// One object counts as a list of one. Elements that fromJSON refuses are left out, so the result
// can be shorter than the reply.
QList<Qorm::CaptureData> capturesFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    return recordsFrom<Qorm::CaptureData>(recordElements(reply, JSON::JSONToVariant(reply), scope, "captures"));
}

bool sequenceFromReply(const QByteArray &reply, Qorm::SequenceData &sequence)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.type() != QVariant::Map)
        return false;
    // Decoded into a local, since a refused fromJSON may already have filled some fields; the
    // caller's sequence changes only on success.
    Qorm::SequenceData stored;
    // An object can decode and still name no stored sequence, so an id above 0 is required as
    // well.
    if (!stored.fromJSON(value) || stored.sequenceID() <= 0)
        return false;
    stored.clearDirty();
    sequence = stored;
    return true;
}

// The result of fromJSON is not consulted; isValid() decides. An empty list therefore means either
// a sequence without entries or a reply that gave no valid sequence.
QList<Qorm::SequenceEntryData> sequenceEntriesFromReply(const QByteArray &reply)
{
    Qorm::SequenceData sequence;
    sequence.fromJSON(JSON::JSONToVariant(reply));
    return sequence.isValid() ? sequence.entries() : QList<Qorm::SequenceEntryData>();
}

// A reply that cannot be decoded is not reported, so the caller has to examine the owner it gets.
Qorm::OwnerData ownerFromReply(const QByteArray &reply)
{
    Qorm::OwnerData owner;
    owner.fromJSON(JSON::JSONToVariant(reply));
    return owner;
}

// Unlike recordsFrom, this keeps an event for every element, even one that fromJSON does not
// accept.
QList<Qorm::AssetEventData> assetEventsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    QList<Qorm::AssetEventData> events;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!listReply(reply, value, scope, "asset events"))
        return events;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        Qorm::AssetEventData event;
        event.fromJSON(element);
        events.append(event);
    }
    return events;
}

// The content type selects the decoder here, where the other list readers take the body as JSON.
// Each element yields a path, whatever fromJSON made of it.
QList<Qorm::UNC::UNCPath> uncPathsFromReply(
    const QByteArray &reply, const QString &contentType, Util::JSONClientLastError &scope)
{
    QList<Qorm::UNC::UNCPath> paths;
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    if (!listReply(reply, value, scope, "UNC paths"))
        return paths;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        Qorm::UNC::UNCPath path;
        path.fromJSON(element);
        paths.append(path);
    }
    return paths;
}

QImage imageFromBytes(const QByteArray &data, const QSize &fitWithin)
{
    return UtilImage::readThumbnail(data, fitWithin);
}

// An empty body gives a null image without a failure; only bytes that do not decode as a picture
// are reported. The name in who becomes part of the failure's words.
QImage pictureFromReply(
    const QByteArray &data, Util::JSONClientLastError &scope, const QString &who, const QSize &fitWithin)
{
    const QImage image = imageFromBytes(data, fitWithin);
    if (image.isNull() && !data.isEmpty()) {
        // No JSON text begins with "<", so markup such as "\n<html>" skips the parser and goes on
        // as an invalid value, leaving the raw bytes to describe it.
        const QVariant value = data.trimmed().startsWith('<') ? QVariant() : JSON::readText(data);
        const QString words = Util::otherAnswer(who, data, value, QStringLiteral("a picture"));
        // The same words serve as the error and as its details, whereas recordElements sets a
        // fixed "Invalid reply" as the error.
        scope.setOtherAnswer(words, words);
    }
    return image;
}

QString pathSegment(const QString &text)
{
    return Util::JSONClient::pathSegment(text);
}

QString querySuffix(const QUrlQuery &query)
{
    // A plain forward like pathSegment: the rule lives in Util::JSONClient, and a change there
    // reaches the callers of this one too.
    return Util::JSONClient::querySuffix(query);
}

} // namespace Metadata::Requests
