// Feeds fuzzed JSON text to the project, folder, project-entry, sequence, sequence-entry,
// project-clip-entry and sequence-marker
// readers, with the owner and access-policy records they carry, as a service reply would reach
// them, and fuzzed text to the mob id reader. The first
// byte picks the reader. Whatever a record read writes JSON that reads back to the same JSON; a
// tree built from a list of entries holds every entry of the list once; a sequence read twice
// holds its entries once; an accepted mob id writes text that reads back to the same id.
#include "RecordFuzzing.h"
#include "records/base/OwnerData.h"
#include "records/base/PolicyEntry.h"
#include "records/projects/FolderData.h"
#include "records/projects/MobID.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

using RecordFuzzing::check;

template<typename Record>
void fuzzRecord(const QVariant &value)
{
    RecordFuzzing::jsonRoundTrip<Record>(value, {1});
}

int countEntries(const Qorm::ProjectEntryData &root)
{
    int count = 0;
    QList<const Qorm::ProjectEntryData *> pending {&root};
    while (!pending.isEmpty()) {
        const Qorm::ProjectEntryData *entry = pending.takeLast();
        for (const Qorm::ProjectEntryData &child : entry->children) {
            ++count;
            pending.append(&child);
        }
    }
    return count;
}

void fuzzTree(const QVariant &value)
{
    QList<Qorm::ProjectEntryData> entries;
    int expected = 0;
    for (const QVariant &element : value.toList()) {
        Qorm::ProjectEntryData entry;
        entry.fromJSON(element);
        expected += 1 + countEntries(entry);
        entries.append(entry);
    }
    const Qorm::ProjectEntryData root = Qorm::buildProjectTree(entries);
    check(countEntries(root) == expected);
}

void fuzzSequence(const QVariant &value)
{
    fuzzRecord<Qorm::SequenceData>(value);
    Qorm::SequenceData sequence;
    sequence.fromJSON(value);
    const int entries = sequence.entries().size();
    sequence.fromJSON(value);
    check(sequence.entries().size() == entries);
    sequence.detachFromDatabase(true);
    for (int i = 0; i < sequence.entries().size(); ++i)
        check(sequence.entries().at(i).indexInSequence() == i && !sequence.entries().at(i).isDirty());
}

void fuzzMobID(const QByteArray &bytes)
{
    Qorm::Avid::MobID id;
    if (!id.fromString(QString::fromUtf8(bytes))) {
        check(id == Qorm::Avid::MobID());
        return;
    }
    Qorm::Avid::MobID again;
    if (id.isValid()) {
        check(again.fromString(id.toString()));
        check(again.lowPart() == id.lowPart());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 1);
    switch (data[0] % 13) {
    case 0:
        fuzzRecord<Qorm::ProjectData>(JSON::JSONToVariant(text));
        break;
    case 1:
        fuzzRecord<Qorm::FolderData>(JSON::JSONToVariant(text));
        break;
    case 2:
        fuzzRecord<Qorm::AbsoluteFolderData>(JSON::JSONToVariant(text));
        break;
    case 3:
        fuzzRecord<Qorm::ProjectEntryData>(JSON::JSONToVariant(text));
        break;
    case 4:
        fuzzTree(JSON::JSONToVariant(text));
        break;
    case 5:
        fuzzMobID(text);
        break;
    case 6:
        fuzzSequence(JSON::JSONToVariant(text));
        break;
    case 7:
        fuzzRecord<Qorm::SequenceMarkerData>(JSON::JSONToVariant(text));
        break;
    case 8:
        RecordFuzzing::plainRoundTrip<Qorm::OwnerData>(JSON::JSONToVariant(text), 0);
        break;
    case 9:
        RecordFuzzing::plainRoundTrip<Qorm::UserPolicyEntry>(JSON::JSONToVariant(text), 0);
        break;
    case 10:
        RecordFuzzing::plainRoundTrip<Qorm::UserGroupPolicyEntry>(JSON::JSONToVariant(text), 0);
        break;
    case 11:
        fuzzRecord<Qorm::SequenceEntryData>(JSON::JSONToVariant(text));
        break;
    default:
        fuzzRecord<Qorm::ProjectClipEntryData>(JSON::JSONToVariant(text));
        break;
    }
    return 0;
}
