#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The CSV files the importers read and the exporters write.
namespace CsvUtils {

struct CsvLine
{
    // For a parsed line, the physical line (from 1) on which the record ended; -1 for
    // lines built by the program.
    qint32 lineNumber = -1;
    QStringList fields;
    // Null for a data line; a comment line has a non-null comment and no fields.
    QString comment;
    // Set by setExpectedHeadings on the line it took as the heading line.
    bool heading = false;
};

class CsvDocument
{
public:
    CsvDocument();

    // Also turns separator detection off.
    void setSeparator(QChar separator);
    QChar separator() const;
    bool detectSeperator() const;

    void addComment(const QString &comment);
    void addLine(const QStringList &fields);
    // Warns about every data line whose field count differs, then appends the line anyway.
    void addLine(const CsvLine &line);

    // Whether a data line not yet marked as heading holds the heading (case and blanks ignored).
    bool hasHeading(const QString &heading) const;
    // Maps the expected headings to the columns of the first data line. False when that
    // line holds none of them: then each heading maps to its index in the list.
    bool setExpectedHeadings(const QStringList &expectedHeadings);
    QStringList extraHeadings() const;
    // The line's field under the heading; a null text when there is none.
    QString lineValue(const QString &heading, const CsvLine &line) const;

    QList<CsvLine> lines;
    QStringList errors;

private:
    QChar m_separator;
    bool m_detectSeparator;
    QMap<QString, qint32> m_headingPositions;
    QStringList m_extraHeadings;
    // How many data lines of the first m_countedLines lines have each field count: addLine's
    // check without a walk over every line (a walk per line made building a document quadratic).
    QMap<int, int> m_dataLineCounts;
    int m_countedLines = 0;
};

// A null separator means: detect it on each line. A line that begins with "#" is a comment.
// A record whose field count differs from the first line's, and one whose quoted field never
// closes, go to the errors with their line number; reading goes on after them.
CsvDocument parseCsvDocument(const QByteArray &bytes, QChar separator = QChar());
QByteArray writeCsvDocument(const CsvDocument &document, bool byteOrderMark);

// Splits one record (which may span lines) into its fields.
QStringList tokenize(const CsvDocument &document, const QString &record);
QStringList tokenize(const QString &record);

QString escapeForCsv(const CsvDocument &document, QString text);
QString escapeForCsv(QString text);

// An odd number of double quotes: a quoted field goes on past the end of the line.
bool isWrappedLine(const QString &line);
bool allEmpty(const QStringList &texts);

} // namespace CsvUtils
