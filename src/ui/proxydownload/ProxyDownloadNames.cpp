/*
 * Turns clip and proxy names into local file names and picks the path a download is written to.
 * localFileName() cleans the name and adds the chosen extension; downloadTarget() checks the
 * folder, cleans the name again, shortens it and looks for a free one. A Target comes back with
 * either a path or an error, and the first check that fails ends the work.
 */
#include "ui/proxydownload/ProxyDownloadNames.h"

#include "util/files/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProxyDownload {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProxyItem", text);
}

} // namespace

QString extension(const NameOptions &options)
{
    const QString ext = options.movExtension ? QStringLiteral("mov") : QStringLiteral("mp4");
    return options.upperCaseExtension ? ext.toUpper() : ext;
}

// Separators are dropped rather than replaced, and leading dots go last: "../a/b.mp4" becomes
// "..ab.mp4" and then "ab.mp4".
QString plainFileName(const QString &name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Control)
            continue;
        plain += c;
    }
    int dots = 0;
    while (dots < plain.size() && (plain.at(dots) == QLatin1Char('.') || plain.at(dots).isSpace()))
        ++dots;
    return plain.mid(dots).trimmed();
}

QString localFileName(const QString &clipName, const QString &proxyFileName, const NameOptions &options)
{
    const QString ext = extension(options);
    if (options.useOriginalName) {
        QString stem = plainFileName(proxyFileName);
        const int dot = stem.lastIndexOf(QLatin1Char('.'));
        // Without a dot the index is -1 and the whole name is the stem; "a.b.mxf" gives "a.b".
        if (dot > 0)
            stem.truncate(dot);
        return stem.isEmpty() ? QString() : stem + QLatin1Char('.') + ext;
    }
    const QString stem = plainFileName(clipName);
    return stem.isEmpty() ? QString() : stem + QLatin1Char('.') + ext;
}

Target downloadTarget(const QString &folderText, const QString &fileName)
{
    Target target;
    const QString folderPath = folderText.trimmed();
    if (folderPath.isEmpty()) {
        target.error = tr("No download folder chosen");
        return target;
    }
    if (QDir::isRelativePath(folderPath)) {
        target.error = tr("The download folder must be a full path");
        return target;
    }
    const QString name = plainFileName(fileName);
    if (name.isEmpty()) {
        target.error = tr("No usable file name");
        return target;
    }
    const QDir folder(QDir::cleanPath(folderPath));
    if (!folder.exists()) {
        // Only the chosen folder is made, inside a parent that is there already.
        const QDir parent(QFileInfo(folder.absolutePath()).absolutePath());
        if (!parent.exists() || !parent.mkdir(folder.dirName())) {
            target.error = tr("Failed to make output directory");
            return target;
        }
    }
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    // The 1 is the dot: "clip.mp4" keeps 8 - 3 - 1 = 4 characters, "clip".
    QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    // File systems take names of up to 255 bytes; room is left for a "-N" number. The cut falls
    // between two characters; the first one stays whatever the suffix.
    const QString fitted = FileUtils::fitFileNameStem(base, 15 + 1 + suffix.toUtf8().size());
    // When the suffix leaves no room for a base, the second call keeps 4 bytes, the most one UTF-8
    // character takes.
    base = fitted.isEmpty() ? FileUtils::fitFileNameStem(base, FileUtils::MaxFileNameBytes - 4) : fitted;
    const QString free = FileUtils::findNextFreeFilename(folder, base, suffix, Qt::CaseSensitive);
    const QString path = QDir::cleanPath(folder.absoluteFilePath(plainFileName(free)));
    // Whatever the name held, the file lies directly in the chosen folder.
    if (QFileInfo(path).absolutePath() != folder.absolutePath()) {
        target.error = tr("Failed to open file for write");
        return target;
    }
    target.path = path;
    return target;
}

} // namespace ProxyDownload
