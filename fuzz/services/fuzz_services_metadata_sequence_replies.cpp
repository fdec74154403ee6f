// Feeds fuzzed bytes to the readers of the metadata service's replies to the sequence,
// sequence-marker, project and user requests: stored sequences, a sequence's entries and
// owner, name lists, user and group lists that may be one record, marker and project lists,
// and a project's tree as JSON or data stream. The first byte picks the reader.
#include "FuzzSupport.h"

#include "records/base/OwnerData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/users/UserAndGroupData.h"
#include "services/client/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply = fuzzBytes(data, size, 1);
    using namespace Metadata::Requests;
    switch (data[0] % 7) {
    case 0: {
        // Only a stored sequence is taken, unmarked; anything else leaves the caller's.
        Qorm::SequenceData sequence;
        sequence.setName(QStringLiteral("mine"));
        if (sequenceFromReply(reply, sequence)) {
            check(sequence.sequenceID() > 0);
            check(!sequence.isDirty());
        } else {
            check(sequence.sequenceID() == -1 && sequence.name() == QLatin1String("mine"));
        }
        break;
    }
    case 1:
        sequenceEntriesFromReply(reply);
        ownerFromReply(reply);
        break;
    case 2: {
        const QStringList names = Qorm::namesFromReply(reply);
        const QVariant value = JSON::JSONToVariant(reply);
        if (value.type() == QVariant::List)
            check(names.size() == value.toList().size());
        break;
    }
    case 3: {
        Util::JSONClientLastError unbound;
        const QVariant value = JSON::JSONToVariant(reply);
        const QList<Qorm::UserData> users = listSingleAllowedFromReply<Qorm::UserData>(reply, unbound);
        // A text, a number or null is no user.
        if (value.type() != QVariant::List && value.type() != QVariant::Map)
            check(users.isEmpty());
        for (const Qorm::UserData &user : users)
            check(!user.isDirty());
        for (const Qorm::UserGroupData &group : listSingleAllowedFromReply<Qorm::UserGroupData>(reply, unbound))
            check(!group.isDirty());
        break;
    }
    case 4:
        for (const Qorm::SequenceMarkerData &marker : listFromReply<Qorm::SequenceMarkerData>(reply, QString()))
            check(!marker.isDirty());
        for (const Qorm::ProjectData &project : listFromReply<Qorm::ProjectData>(reply, QString()))
            check(!project.isDirty());
        break;
    case 5: {
        Qorm::ProjectClipEntryData entry;
        entry.fromJSON(JSON::JSONToVariant(reply));
        Qorm::UserData user;
        user.fromJSON(JSON::JSONToVariant(reply));
        break;
    }
    default: {
        // A project's tree, as the data stream the client asks for while it may.
        Qorm::ProjectEntryData root;
        root.fromJSON(Util::qvariantFromContent(reply, QString::fromLatin1(Util::QVariantContentType)));
        break;
    }
    }
    return 0;
}
