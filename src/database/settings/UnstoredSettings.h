#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace Qorm {

// The settings the user changed that the settings database has not taken yet, kept in a small
// file on this computer, so that a close (or a kill) while the database does not answer loses
// none of them: the next store that starts on the file writes them once the database answers.
// The file is replaced whole: the new version is written under a name of its own, synced, renamed
// over the old one and the folder synced, so that what the file held stays until the new version
// is on disk.
namespace UnstoredSettings {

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

// What the file keeps; nothing when there is none. A file that cannot be read is set aside
// beside it (its name and ".unreadable"), with a warning.
QList<Change> read(const QString &path);
// Keeps the changes in the file, or removes it when there are none; false (with why) when the
// disk does not take them, and then the file holds what it held.
bool keep(const QString &path, const QList<Change> &changes, QString *error);

// The file of the program's store, in the user's data folder.
QString defaultPath();

// A failure put in the way of a step ("write", halfway through the bytes; "sync", before the new
// version takes the file's place): an errno, 0 to go on. For tests.
using Fault = std::function<int(const QString &step)>;
void setFault(const Fault &fault);

} // namespace UnstoredSettings

} // namespace Qorm
