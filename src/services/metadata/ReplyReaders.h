#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// Readers of the metadata service's plain replies and the text forms of request paths,
// shared by the request families.
namespace Qorm {
class AssetEventData;
class CaptureData;
class OwnerData;
class SequenceData;
class SequenceEntryData;
namespace UNC {
class UNCPath;
}
} // namespace Qorm

namespace Util {
class JSONClientLastError;
}

namespace Metadata::Requests {

// A JSON list of ids: every element converted to an int (0 for one that is no number), none
// skipped. A reply that is no list gives none and is a failed read naming what was asked ("a
// list of " and what).
QList<int> idsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope, const char *what);
// A JSON list of texts, every element converted to text in reply order; the same for a reply that
// is no list.
QStringList textsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope, const char *what);

// A JSON list of captures, or one capture (an object) as a list of one; those fromJSON accepts,
// unmarked. Any other reply gives none and "Invalid reply".
QList<Qorm::CaptureData> capturesFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);
// Every element of a list read as an event (events accept any value); a reply that is no list
// gives none and is a failed read.
QList<Qorm::AssetEventData> assetEventsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);
// Every element of a list read as a path, decoded by the content type; a number gives an
// empty path. A reply that is no list gives none and is a failed read.
QList<Qorm::UNC::UNCPath> uncPathsFromReply(
    const QByteArray &reply, const QString &contentType, Util::JSONClientLastError &scope);

// The stored sequence a create, clone or version answers: a JSON object that reads as a
// sequence with an id above 0, its marks cleared. Anything else is false and leaves the
// sequence as it was.
bool sequenceFromReply(const QByteArray &reply, Qorm::SequenceData &sequence);
// The entries of the sequence in a reply; none unless it reads as a valid sequence.
QList<Qorm::SequenceEntryData> sequenceEntriesFromReply(const QByteArray &reply);
// A sequence's owner ("owner_name", "owner_id"); no owner (id -1) for anything else.
Qorm::OwnerData ownerFromReply(const QByteArray &reply);

// Thumbnail bytes in whatever format they show (UtilImage::readThumbnail): read header first,
// decoded at thumbnail size, or to fit a valid box; null when they do not read or are refused.
QImage imageFromBytes(const QByteArray &data, const QSize &fitWithin = QSize());
// The same for the reply of a picture read (who answered it, "the metadata service"): bytes that
// are there but no picture (a sign-in page, an error object) are a failed read.
QImage pictureFromReply(
    const QByteArray &data, Util::JSONClientLastError &scope, const QString &who, const QSize &fitWithin = QSize());

// One path segment or query value, percent-encoded so that "/", "?", "#", ":" and the like
// stay inside it.
QString pathSegment(const QString &text);
// "?" and the query with every key and value percent-encoded as one value (spaces as %20,
// "+" as %2B), items in their order; nothing for an empty query.
QString querySuffix(const QUrlQuery &query);

inline QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace Metadata::Requests
