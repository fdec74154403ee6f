#pragma once

#include "util/thread/Sleep.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QByteArray;
class QDir;
class QFile;
class QIODevice;
class QSaveFile;

// Building, checking and changing file names and paths. Paths use "/" as separator.
namespace FileUtils {

// The next free name "base.ext", then "base-N.ext" one above the highest N present.
QString findNextFreeFilename(
    const QDir &dir, const QString &baseName, const QString &extension, Qt::CaseSensitivity cs);
// A base name ("base", then "base_N") under which neither "base.ext" nor any "base-N.ext" exists.
QString findNextFreeBaseFilename(
    const QDir &dir, const QString &baseName, const QString &extension, Qt::CaseSensitivity cs);
// A free name in the folder, created empty when reserve is set; empty when no free name
// could be found (or reserved).
QString uniqueFilename(
    const QDir &dir, const QString &baseName, const QString &extension, bool reserve, Qt::CaseSensitivity cs);
// The path itself when nothing exists there, otherwise a free numbered path beside it;
// empty when no free name could be found.
QString uniqueFilePath(const QString &path, bool reserve, Qt::CaseSensitivity cs);

// Creates the file when it is missing; an existing file keeps its contents.
bool touch(const QString &path);
// Sets an existing file's access and modification times to now.
bool touchMtime(const QString &path);

// Replaces the target's contents in one step: readers see the old or the complete new file.
bool atomicWrite(const QString &targetPath, const QByteArray &data);
// Commits the save file only when every byte written to it went: QSaveFile::commit() takes a last
// buffered write that came up short (a full disk, the file-size limit of the process) for done
// and renames the cut temporary over the file. False otherwise, the temporary removed and the
// file as it was; file.errorString() says why.
bool commitWhole(QSaveFile &file);
// Moves the new file over the target in one step.
bool atomicWrite(const QString &newFilePath, const QString &targetPath);

// Creates the folder with its missing parents, retrying; sleeper waits between attempts.
bool createDirectoryIfNecessary(
    const QDir &dir, const QString &subPath, int attempts, const Thread::Sleeper &sleeper = Thread::defaultSleeper());
bool createDirectoryIfNecessary(
    const QString &path, int attempts, const Thread::Sleeper &sleeper = Thread::defaultSleeper());

// Up to limit bytes from the device's position, read as they come: the buffer grows with what is
// there, never to the limit up front. A caller that reads one byte past its limit learns that
// the file is larger (or grew meanwhile).
QByteArray readAtMost(QIODevice &device, qint64 limit);
// Opens the file at path (links followed) into file, read-only, when it is a regular file; false
// for a FIFO, a device or a socket in its place, which would hold the reader or never end, and
// for a file that cannot be opened, with why ("not a regular file", or the system's words) when
// asked. The open does not wait on a FIFO. file keeps no name.
bool openRegularFile(QFile &file, const QString &path, QString *why = nullptr);

// File systems take names of up to this many bytes (UTF-8).
constexpr int MaxFileNameBytes = 255;
// The longest start of the stem that leaves room for tailBytes more in a file name of
// MaxFileNameBytes, cut between two characters (a letter and its accents stay together).
QString fitFileNameStem(const QString &stem, int tailBytes);

bool isValidFilename(const QString &name);
// A relative folder path (nested folders allowed).
bool isValidFolderName(const QString &folder);
QString sanitizeFilename(const QString &name);
// The text without the control characters that sanitizeFilename replaces.
QString withoutControlCharacters(const QString &text);
// A relative folder path ending with "/", or empty.
QString sanitizeFolder(const QString &folder);
QString cleanupFolderSeparators(const QString &folder);

void splitPath(QString path, QString &folder, QString &fileName);
bool isAbsolutePath(const QString &path);
bool isRelativePath(const QString &path);
void ensureEndsWithSeparator(QString &path);
// Whether candidateParent is path's folder, an ancestor of it, or path itself.
bool isParentDirectory(QString path, QString candidateParent);
// Whether candidateSub is inside parent, or parent itself.
bool isSubDirectory(QString parent, QString candidateSub);
QString joinPath(const QStringList &parts);
QString joinPath(const QString &first, const QString &second);

// Trimmed, non-empty pieces of a typed list.
QStringList splitAndTrim(const QString &text, const QString &separator);
// The split with the most pieces; ties go to the earlier separator.
QStringList splitAndTrim(const QString &text, const QStringList &separators);
QStringList fuzzySplitAndTrim(const QString &text);

QStringList _tokeniseFileName(const QString &name, const QString &separator);
// Tokens of the complete base name; an empty separator picks "-" or "_".
QStringList tokeniseFilePath(const QString &path, const QString &separator);

} // namespace FileUtils

bool isFinite(float value);
bool isFinite(double value);
bool isFinite(long double value);
