// Feeds fuzzed files to the readers of the log-entry journal (the entry files, the deletions file)
// and of the outbox file older versions wrote: files on disk a crash, a full disk or another
// program may have left damaged. The first byte chooses the reader; for the entry and deletions
// files it may also frame the rest as a sound file (magic, version, digest), so that the payload's
// reader is reached. What a reader takes is written again and reads back the same.
#include "FuzzSupport.h"
#include "model/logging/LogJournal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include <cstdint>

namespace {

using Logging::LogJournal;
using Logging::LogListEntry;

const quint32 EntryMagic = 0x5a4c4a45;
const quint32 DeletionsMagic = 0x5a4c4a44;

// The rest of the input as the payload of a sound journal file.
QByteArray framed(quint32 magic, const QByteArray &payload)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << magic << qint32(1) << payload << QCryptographicHash::hash(payload, QCryptographicHash::Md5);
    return bytes;
}

bool sameEntry(const LogListEntry &a, const LogListEntry &b)
{
    if (a.captureIDs() != b.captureIDs())
        return false;
    for (int captureID : a.captureIDs()) {
        const Qorm::LogEntryData &x = a.data(captureID);
        const Qorm::LogEntryData &y = b.data(captureID);
        if (x.databaseEntryID() != y.databaseEntryID() || x.uuid() != y.uuid() || x.comment() != y.comment()
            || x.name() != y.name() || x.dirty() != y.dirty() || x.thumbnail().size() != y.thumbnail().size())
            return false;
    }
    return true;
}

void checkEntry(const QByteArray &bytes)
{
    LogListEntry entry;
    if (!LogJournal::readEntryFile(bytes, &entry))
        return;
    LogListEntry again;
    check(LogJournal::readEntryFile(LogJournal::entryFile(entry), &again));
    check(sameEntry(entry, again));
}

void checkDeletions(const QByteArray &bytes)
{
    QList<int> ids;
    QList<QUuid> uuids;
    if (!LogJournal::readDeletionsFile(bytes, &ids, &uuids))
        return;
    QList<int> idsAgain;
    QList<QUuid> uuidsAgain;
    check(LogJournal::readDeletionsFile(LogJournal::deletionsFile(ids, uuids), &idsAgain, &uuidsAgain));
    check(ids == idsAgain && uuids == uuidsAgain);
}

void checkOldOutbox(const QByteArray &bytes)
{
    const QList<LogListEntry> entries = LogJournal::readOldOutboxFile(bytes);
    // Every record takes some bytes: no count in the file makes more entries than it holds.
    check(entries.size() <= bytes.size() / 8);
    const QList<LogListEntry> again = LogJournal::readOldOutboxFile(LogJournal::oldOutboxFile(entries));
    check(again.size() == entries.size());
    for (int i = 0; i < entries.size(); ++i)
        check(sameEntry(entries.at(i), again.at(i)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] % 5) {
    case 0:
        checkEntry(bytes);
        break;
    case 1:
        checkEntry(framed(EntryMagic, bytes));
        break;
    case 2:
        checkDeletions(bytes);
        break;
    case 3:
        checkDeletions(framed(DeletionsMagic, bytes));
        break;
    default:
        checkOldOutbox(bytes);
        break;
    }
    return 0;
}
