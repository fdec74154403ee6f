#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVector>

// Paints every match of a search text in a document with a green background.
class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit Highlighter(QTextDocument *document);

    // The text is searched for as written, case-insensitive: characters that mean something
    // to a regular expression match only themselves, as the match count counts them. An
    // empty text marks nothing.
    void highlightText(const QString &text);

protected:
    void highlightBlock(const QString &text) override;

private:
    // The stretches of the text that match the pattern, touching ones joined.
    QVector<QTextLayout::FormatRange> marksOf(const QString &text) const;

    QRegularExpression m_pattern;
    QTextCharFormat m_format;
};
