#include "media/clipfiles/ImageSeqDir.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace Media {

namespace {

const int MinimumImages = 5;
// Guessing the type looks at this many numbered files, so it needs at least as many.
const int GuessSampleSize = 9;

// Nine in ten of the folder's files must belong to the sequence.
bool tooFewOf(int count, int total)
{
    return qint64(count) < qint64(total) * 9 / 10;
}

void logNotSameFormat(int count, int total)
{
    qCDebug(lcLibrary) << " - only" << count << "of" << total << "were the same format - not an image sequence folder";
}

// Names matching "*.<suffix>" without regard to case. Compared literally: a suffix holding
// wildcard characters must not widen the match.
QStringList namesWithSuffix(const QStringList &names, const QString &suffix)
{
    const QString ending = QLatin1Char('.') + suffix;
    QStringList result;
    for (const QString &name : names) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            result.append(name);
    }
    return result;
}

// Names matching "*[0-9]*.*": a digit somewhere before a dot.
QStringList numberedNames(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        const int lastDot = name.lastIndexOf(QLatin1Char('.'));
        for (int i = 0; i < lastDot; ++i) {
            const QChar c = name.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                result.append(name);
                break;
            }
        }
    }
    return result;
}

} // namespace

ImageSeqDir::ImageSeqDir(const Util::FileType &type, const QDir &dir)
    : m_dir(dir)
{
    checkValidity(type);
}

ImageSeqDir::ImageSeqDir(const QDir &dir)
    : m_dir(dir)
{
    const QStringList all = fileNames();
    const QStringList numbered = numberedNames(all);
    if (numbered.size() < MinimumImages)
        return;
    if (tooFewOf(numbered.size(), all.size())) {
        logNotSameFormat(numbered.size(), all.size());
        return;
    }
    if (numbered.size() < GuessSampleSize)
        return;
    for (int i = 0; i < GuessSampleSize; ++i) {
        const Util::FileType type = Util::FileType::fromPath(m_dir.filePath(numbered.at(i)));
        if (type.isImage()) {
            checkValidity(type);
            return;
        }
    }
}

ImageSeqDir::~ImageSeqDir() = default;

QString ImageSeqDir::pathForIndex(int index) const
{
    if (index < 0 || index >= m_imageCount) {
        qCWarning(lcLibrary) << "ImageSeqDir:: index out of range" << index;
        return QString();
    }
    return m_dir.absoluteFilePath(m_imageNames.at(index));
}

// Plain files only, hidden ones left out; the caller's own name filters on the QDir are ignored.
QStringList ImageSeqDir::fileNames() const
{
    return m_dir.entryList(QStringList(), QDir::Files, QDir::Unsorted);
}

void ImageSeqDir::checkValidity(const Util::FileType &type)
{
    qCDebug(lcLibrary) << "ImageSeqDir:" << m_dir.absolutePath() << type.standardSuffix();

    const QStringList all = fileNames();
    QString suffix;
    QStringList names;
    for (const QString &candidate : type.knownSuffixes()) {
        names = namesWithSuffix(all, candidate);
        if (!names.isEmpty()) {
            suffix = candidate;
            break;
        }
    }

    if (names.size() < MinimumImages) {
        qCDebug(lcLibrary) << " - only" << names.size() << "files.  too short to be an image sequence";
        return;
    }
    if (tooFewOf(names.size(), all.size())) {
        logNotSameFormat(names.size(), all.size());
        return;
    }

    // By character code, so frame numbers must be zero-padded to come out in frame order.
    std::sort(names.begin(), names.end());

    // The digits group starts as far left as the whole name allows, so it holds the whole run
    // of digits before the suffix. The suffix is literal text, never pattern syntax.
    const QRegularExpression pattern(
        QStringLiteral("\\A.*?([0-9]*)\\.") + QRegularExpression::escape(suffix) + QStringLiteral("\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    qint64 previous = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QRegularExpressionMatch match = pattern.match(names.at(i));
        if (!match.hasMatch()) {
            qCDebug(lcLibrary) << " - unexpected file" << names.at(i);
            return;
        }
        bool ok = false;
        int number = match.captured(1).toInt(&ok, 10);
        if (!ok)
            number = 0;
        if (i > 0 && qint64(number) != previous + 1) {
            qCDebug(lcLibrary) << " - break in image sequence.  went from" << previous << "to" << number;
            return;
        }
        previous = number;
    }

    m_imageNames = names;
    m_imageCount = names.size();
    m_fileType = type;
}

} // namespace Media
