/*
 * Asks the service to build AAF files for clips, subclips, sequences and multicam material, and
 * returns the bytes with a file name. Each public method picks a log label, an /interchange/ kind,
 * a name suffix and a JSON body, and leaves the rest to buildFile. The bodies share one layout: a
 * description under a key that depends on the kind, the markers, the custom fields and, except for
 * master clips, a name.
 */
#include "records/interchange/InterchangeData.h"
#include "services/metadata/ClipReplyReaders.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"

namespace Metadata {

namespace {

// Works for any type with a toJSON() that fits a QVariant. List order is kept, which matters where
// the items are the entries of a sequence.
template<typename Item>
QVariantList itemsToJSON(const QList<Item> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const Item &item : items)
        list.append(item.toJSON());
    return list;
}

// Every kind of file carries its markers and custom fields, empty lists included.
QVariantMap interchangeBody(const QString &descriptionKey, const QVariant &description,
    const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    return QVariantMap {{descriptionKey, description}, {QStringLiteral("markers"), itemsToJSON(markers)},
        {QStringLiteral("fields"), itemsToJSON(fields)}};
}

// The name is added after the shared part, so a description key of "name" would be overwritten;
// the keys in use are "subclip", "sequence" and "angles".
QVariantMap namedBody(const QString &descriptionKey, const QVariant &description, const QString &name,
    const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    QVariantMap body = interchangeBody(descriptionKey, description, markers, fields);
    body.insert(QStringLiteral("name"), name);
    return body;
}

// The kind completes the request path, while the suffix is not sent: it only goes into reading the
// reply. A failed POST gives a default-made result, and the reason stays in the client's last
// error.
Interchange::FileData buildFile(
    JSONClient &client, const QString &label, const QString &kind, const QString &suffix, const QVariantMap &body)
{
    Util::JSONClientLastError scope(&client);
    // noquote() keeps the line breaks of the formatted body; by default QDebug would print them as
    // escapes.
    if (client.logging())
        qDebug().noquote() << label << JSON::prettyPrint(body);
    QByteArray reply;
    if (!client.doPost(QStringLiteral("/interchange/") + kind, scope, JSON::VariantToJSON(body), reply))
        return Interchange::FileData();
    return Requests::interchangeFileFromReply(reply, suffix);
}

} // namespace

// The one kind sent without a name, hence interchangeBody and not namedBody.
Interchange::FileData JSONClient::createMasterClip(const Interchange::FileIDAndPaths &clip,
    const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    return buildFile(*this, QStringLiteral("API::createMasterClip:"), QStringLiteral("master_clip"),
        QStringLiteral("_clip.aaf"), interchangeBody(QStringLiteral("clip"), clip.toJSON(), markers, fields));
}

Interchange::FileData JSONClient::createSubClip(const Interchange::SubClipEntry &subClip, const QString &name,
    const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    return buildFile(*this, QStringLiteral("API::createSubClip:"), QStringLiteral("sub_clip"),
        QStringLiteral("_subclip.aaf"), namedBody(QStringLiteral("subclip"), subClip.toJSON(), name, markers, fields));
}

// Two subclips and no markers or fields give a "sequence" list of two objects, the name, and empty
// "markers" and "fields" lists.
Interchange::FileData JSONClient::createSequence(const QList<Interchange::SubClipEntry> &subClips, const QString &name,
    const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    return buildFile(*this, QStringLiteral("API::createSequence:"), QStringLiteral("sequence"),
        QStringLiteral("_sequence.aaf"),
        namedBody(QStringLiteral("sequence"), itemsToJSON(subClips), name, markers, fields));
}

Interchange::FileData JSONClient::createMulticam(const QList<Interchange::SubClipEntry> &angles, const QString &name,
    const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    return buildFile(*this, QStringLiteral("API::createMulticam:"), QStringLiteral("multicam_clip"),
        QStringLiteral("_multicam_clip.aaf"),
        namedBody(QStringLiteral("angles"), itemsToJSON(angles), name, markers, fields));
}

// Uses the same "sequence" key as createSequence; the kind in the path tells the service which
// sort of entries the list holds.
Interchange::FileData JSONClient::createMulticamSequence(const QList<Interchange::MulticamSequenceEntry> &entries,
    const QString &name, const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields)
{
    return buildFile(*this, QStringLiteral("API::createMulticamSequence:"), QStringLiteral("multicam_sequence"),
        QStringLiteral("_multicam_sequence.aaf"),
        namedBody(QStringLiteral("sequence"), itemsToJSON(entries), name, markers, fields));
}

} // namespace Metadata
