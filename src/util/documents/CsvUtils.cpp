#include "util/documents/CsvUtils.h"

#include <QDebug>
#include <QLoggingCategory>

namespace CsvUtils {

namespace {

// The parser logs every line it reads; testing the category first keeps that cheap
// when debug output is switched off.
const QLoggingCategory &csvLog()
{
    return *QLoggingCategory::defaultCategory();
}

const QChar quote = QLatin1Char('"');
const QChar alternativeSeparator = QLatin1Char(';');

bool isCommentLine(const QStringRef &line)
{
    return line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("\"#"));
}

bool isEligible(const CsvLine &line)
{
    return line.comment.isNull() && !line.fields.isEmpty() && !line.heading;
}

// Occurrences of the character outside quoted sections: a separator inside quotes
// belongs to a field and says nothing about the file's separator.
int countOutsideQuotes(const QStringRef &text, QChar c)
{
    int count = 0;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == quote)
            quoted = !quoted;
        else if (!quoted && ch == c)
            ++count;
    }
    return count;
}

// The characters that a reader with detection on may take as the separator.
bool isDetectable(QChar separator)
{
    return separator == QLatin1Char(',') || separator == alternativeSeparator;
}

// Splits one record; works on a view so that a record is not copied before it is split.
QStringList tokenizeRecord(const CsvDocument &document, const QStringRef &record)
{
    qCDebug(csvLog) << "tokenise:" << record;

    QChar separator = document.separator();
    if (document.detectSeperator()) {
        const QChar candidates[] = {document.separator(), alternativeSeparator};
        int best = 0;
        QChar chosen;
        for (const QChar candidate : candidates) {
            const int count = countOutsideQuotes(record, candidate);
            if (count > best) {
                best = count;
                chosen = candidate;
            }
        }
        if (chosen.isNull()) {
            qWarning() << "No separator found in: " << record
                       << "options were:" << QStringList {QString(candidates[0]), QString(candidates[1])};
            return QStringList();
        }
        separator = chosen;
        qCDebug(csvLog) << "separator chosen:" << separator;
    }

    QStringList fields;
    QString pending;
    bool havePending = false;
    int pendingQuotes = 0;
    int start = 0;
    for (;;) {
        int end = record.indexOf(separator, start);
        if (end < 0)
            end = record.size();
        const QStringRef piece = record.mid(start, end - start);
        const int quotes = piece.count(quote);

        // An odd number of quotes: the separator lies inside a quoted field.
        if (havePending) {
            pending += piece;
            pendingQuotes += quotes;
        }
        if ((havePending ? pendingQuotes : quotes) % 2 == 1) {
            if (!havePending) {
                pending = piece.toString();
                pendingQuotes = quotes;
                havePending = true;
            }
            pending += separator;
        } else {
            const QStringRef candidate = (havePending ? QStringRef(&pending) : piece).trimmed();
            if (candidate.size() >= 2 && candidate.startsWith(quote) && candidate.endsWith(quote)) {
                QString field = candidate.mid(1, candidate.size() - 2).toString();
                field.replace(QLatin1String("\"\""), QLatin1String("\""));
                fields.append(field);
            } else {
                fields.append(candidate.toString());
            }
            havePending = false;
            pending = QString();
            pendingQuotes = 0;
        }

        if (end >= record.size())
            break;
        start = end + 1;
    }
    // A quoted field still open after the last piece is dropped.
    return fields;
}

} // namespace

CsvDocument::CsvDocument()
    : m_separator(QLatin1Char(','))
    , m_detectSeparator(true)
{
}

void CsvDocument::setSeparator(QChar separator)
{
    m_separator = separator;
    m_detectSeparator = false;
}

QChar CsvDocument::separator() const
{
    return m_separator;
}

bool CsvDocument::detectSeperator() const
{
    return m_detectSeparator;
}

void CsvDocument::addComment(const QString &comment)
{
    CsvLine line;
    // A null comment would turn the line into a data line.
    line.comment = comment.isNull() ? QStringLiteral("") : comment;
    addLine(line);
}

void CsvDocument::addLine(const QStringList &fields)
{
    CsvLine line;
    line.fields = fields;
    addLine(line);
}

void CsvDocument::addLine(const CsvLine &line)
{
    if (line.comment.isNull()) {
        for (const CsvLine &existing : qAsConst(lines)) {
            if (existing.comment.isNull() && existing.fields.size() != line.fields.size())
                qWarning() << "field count mismatch when adding new line:" << line.fields;
        }
    }
    lines.append(line);
}

bool CsvDocument::hasHeading(const QString &heading) const
{
    const QString wanted = heading.trimmed();
    for (const CsvLine &line : lines) {
        if (!isEligible(line))
            continue;
        for (const QString &field : line.fields) {
            if (wanted.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool CsvDocument::setExpectedHeadings(const QStringList &expectedHeadings)
{
    m_headingPositions.clear();
    m_extraHeadings.clear();

    int index = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isEligible(lines.at(i))) {
            index = i;
            break;
        }
    }

    if (index >= 0) {
        CsvLine &line = lines[index];
        bool matched = false;
        for (const QString &expected : expectedHeadings) {
            const QString trimmed = expected.trimmed();
            for (int column = 0; column < line.fields.size(); ++column) {
                if (trimmed.compare(line.fields.at(column).trimmed(), Qt::CaseInsensitive) == 0) {
                    m_headingPositions[expected.toLower()] = column;
                    matched = true;
                }
            }
        }
        if (matched) {
            qCDebug(csvLog) << "matched headings on line" << line.lineNumber;
            line.heading = true;
            for (int column = 0; column < line.fields.size(); ++column) {
                const QString key = line.fields.at(column).trimmed();
                if (!m_headingPositions.contains(key.toLower())) {
                    m_headingPositions[key] = column;
                    m_extraHeadings.append(key);
                }
            }
            qCDebug(csvLog) << "extra headings:" << m_extraHeadings;
            return true;
        }
    }

    qCDebug(csvLog) << "no headings matched.  using default positions";
    for (int i = 0; i < expectedHeadings.size(); ++i)
        m_headingPositions[expectedHeadings.at(i).toLower()] = i;
    return false;
}

QStringList CsvDocument::extraHeadings() const
{
    return m_extraHeadings;
}

QString CsvDocument::lineValue(const QString &heading, const CsvLine &line) const
{
    auto it = m_headingPositions.constFind(heading);
    if (it == m_headingPositions.constEnd())
        it = m_headingPositions.constFind(heading.toLower());
    if (it == m_headingPositions.constEnd() || it.value() < 0) {
        qCDebug(csvLog) << "unknown heading:" << heading;
        return QString();
    }
    if (it.value() < line.fields.size())
        return line.fields.at(it.value());
    qCDebug(csvLog) << "heading is outside range of line fields:" << heading << it.value();
    return QString();
}

CsvDocument parseCsvDocument(const QByteArray &bytes, QChar separator)
{
    CsvDocument document;
    if (!separator.isNull())
        document.setSeparator(separator);

    QByteArray data = bytes;
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    QString text = QString::fromUtf8(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QVector<QStringRef> physicalLines = text.splitRef(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!physicalLines.isEmpty() && physicalLines.constLast().isEmpty())
        physicalLines.removeLast();

    qint32 counter = 0;
    QString pending; // the start of a record whose quoted field goes on
    int pendingQuotes = 0;
    for (const QStringRef &line : qAsConst(physicalLines)) {
        ++counter;
        // Inside a quoted field a leading "#" is data, not a comment.
        if (pending.isNull() && isCommentLine(line))
            continue;

        qCDebug(csvLog) << "line:" << counter << line;
        pendingQuotes += line.count(quote);
        if (!pending.isNull())
            pending += line;
        if (pendingQuotes % 2 == 1) {
            qCDebug(csvLog) << "wrapped line:" << counter;
            if (pending.isNull())
                pending = line.toString();
            pending += QLatin1Char('\n');
            continue;
        }

        const QString joined = pending;
        const QStringRef record = joined.isNull() ? line : QStringRef(&joined);
        pending = QString();
        pendingQuotes = 0;

        if (record.trimmed().isEmpty()) {
            qCDebug(csvLog) << "ignoring empty line";
            continue;
        }

        const QStringList fields = tokenizeRecord(document, record);
        qCDebug(csvLog) << "fields:" << fields.size();
        qCDebug(csvLog) << "fields:" << fields;

        // A record of only separators carries nothing; one whose empty fields are quoted
        // was written that way on purpose and is kept.
        if (fields.isEmpty() || (allEmpty(fields) && !record.contains(quote))) {
            qCDebug(csvLog) << "ignoring empty line";
            continue;
        }

        if (document.lines.isEmpty() || fields.size() == document.lines.constFirst().fields.size()) {
            CsvLine csvLine;
            csvLine.lineNumber = counter;
            csvLine.fields = fields;
            document.lines.append(csvLine);
        } else {
            document.errors.append(QStringLiteral("Line: %1. Fields count mismatch").arg(counter));
        }
    }
    // A quoted field still open at the end of the text is dropped.
    return document;
}

QByteArray writeCsvDocument(const CsvDocument &document, bool byteOrderMark)
{
    const QString separator(document.separator());
    QString text;
    for (const CsvLine &line : document.lines) {
        if (!line.comment.isNull()) {
            // One "# " line per line of the comment, so that no part of it reads as data.
            const QStringList parts = QString(line.comment)
                                          .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                          .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                          .split(QLatin1Char('\n'));
            for (const QString &part : parts) {
                text += QLatin1String("# ");
                text += part;
                text += QLatin1Char('\n');
            }
            continue;
        }

        // A line of empty fields is written with quoted fields, since the reader skips a
        // line that holds only separators.
        const bool onlyEmpty = !line.fields.isEmpty() && allEmpty(line.fields);
        for (int i = 0; i < line.fields.size(); ++i) {
            if (i > 0)
                text += separator;
            const QString &field = line.fields.at(i);
            // A blank in front keeps a leading "#" from reading as a comment line; the
            // reader trims it off again.
            if (i == 0 && field.startsWith(QLatin1Char('#')))
                text += QLatin1Char(' ');
            text += onlyEmpty ? QStringLiteral("\"\"") : escapeForCsv(document, field);
        }
        text += QLatin1Char('\n');
    }

    QByteArray bytes;
    if (byteOrderMark)
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    bytes += text.toUtf8();
    return bytes;
}

QStringList tokenize(const CsvDocument &document, const QString &record)
{
    return tokenizeRecord(document, QStringRef(&record));
}

QStringList tokenize(const QString &record)
{
    return tokenize(CsvDocument(), record);
}

QString escapeForCsv(const CsvDocument &document, QString text)
{
    const QChar separator = document.separator();
    bool quoted = text.contains(separator) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    // A reader that detects the separator must not find one in a field.
    if (isDetectable(separator))
        quoted = quoted || text.contains(QLatin1Char(',')) || text.contains(alternativeSeparator);
    // The reader trims unquoted fields.
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        quoted = true;
    if (text.contains(quote)) {
        text.replace(quote, QLatin1String("\"\""));
        quoted = true;
    }
    if (quoted)
        return quote + text + quote;
    return text;
}

QString escapeForCsv(QString text)
{
    return escapeForCsv(CsvDocument(), std::move(text));
}

bool isWrappedLine(const QString &line)
{
    return line.count(quote) % 2 == 1;
}

bool allEmpty(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return false;
    }
    return true;
}

} // namespace CsvUtils
