#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Qorm {

// The settings the user changed that the settings database has not taken yet, kept in a small
// file on this computer, so that a close (or a kill) while the database does not answer loses
// none of them: the next store that starts on the file writes them once the database answers.
// The file is replaced whole: the new version is written under a name of its own, synced, renamed
// over the old one and the folder synced, so that what the file held stays until the new version
// is on disk. Every process on this home that reads or writes the file holds a lock on a file
// beside it ("<name>.lock", which stays) while it does; each writes what it holds merged by key
// into what the file holds, so that no process undoes another's changes. A process waits for
// another's lock until a deadline only (the other may wait on a slow disk for as long as it
// takes): then a read reads the file as it stands, and a keep or a merge fails, saying so.
namespace UnstoredSettings {

// How long a read, keep or merge waits for the lock another process holds, unless told.
constexpr int LockWaitMs = 2000;

struct Change
{
    QString root;
    QString key;
    bool removed = false;
    QVariant value; // the value set; none for a removal
};

QByteArray fileBytes(const QList<Change> &changes);
// False for bytes that are not such a file (cut short, changed, of another version). A value
// that does not read is left out, with the reader's warning.
bool readFileBytes(const QByteArray &bytes, QList<Change> *changes);

// Whether two changes are of one root and key.
bool sameKey(const Change &a, const Change &b);
// Whether they are of one key and set it alike (both removals, or the same stored value).
bool sameChange(const Change &a, const Change &b);

// What the file keeps; nothing when there is none. A version a writer wrote whole and did not
// live to put in place (a kill, a crash) is the newest and is taken; one cut short is set aside.
// A file that cannot be read is set aside beside it (its name and ".unreadable", then
// ".unreadable.2" and on, none replaced), with a warning; the names set aside are added to
// setAside. When another process holds the lock past the deadline, the file is read as it stands
// (a version it writes takes the file's place whole), with a warning.
QList<Change> read(
    const QString &path, QStringList *setAside = nullptr, QDeadlineTimer lockDeadline = QDeadlineTimer(LockWaitMs));
// Keeps the changes in the file in place of all it holds, or removes it when there are none;
// false (with why) when the disk does not take them or another process holds the lock past the
// deadline, and then the file holds what it held.
bool keep(const QString &path, const QList<Change> &changes, QString *error,
    QDeadlineTimer lockDeadline = QDeadlineTimer(LockWaitMs));

// One writer's changes to what the file holds, merged by key.
struct Merge
{
    QList<Change> put; // in place of what the file holds under their keys
    QList<Change> ensure; // only where the file holds nothing under their keys
    QList<Change> drop; // removed where the file holds them as they are here, not where it holds another's
};
// Merges under the lock; onDisk is what the file holds after (or still holds, when the disk does
// not take the merge: then false, with why).
bool merge(const QString &path, const Merge &merge, QList<Change> *onDisk, QString *error,
    QStringList *setAside = nullptr, QDeadlineTimer lockDeadline = QDeadlineTimer(LockWaitMs));

// The file of the program's store, in the user's data folder.
QString defaultPath();

// A failure put in the way of a step ("write", halfway through the bytes; "sync", before the new
// version is synced; "rename", before it takes the file's place): an errno, 0 to go on. Called
// with the lock held. Also called with "held" (its answer not taken) each time the lock is found
// held by another process, without it. For tests.
using Fault = std::function<int(const QString &step)>;
void setFault(const Fault &fault);

} // namespace UnstoredSettings

} // namespace Qorm
