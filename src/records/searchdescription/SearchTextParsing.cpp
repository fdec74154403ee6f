#include "records/searchdescription/SearchTextParsing.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Search {

namespace {

const QStringList &andOperators()
{
    static const QStringList operators {QStringLiteral(" AND "), QStringLiteral(" & ")};
    return operators;
}

const QStringList &orOperators()
{
    static const QStringList operators {QStringLiteral(" OR "), QStringLiteral(" | ")};
    return operators;
}

const QStringList &allOperators()
{
    static const QStringList operators = andOperators() + orOperators();
    return operators;
}

const QChar quote = QLatin1Char('"');

// MATCH_ANY when an OR operator occurs, whatever AND operators there are.
Rule ruleOfText(const QString &text)
{
    Rule rule = MATCH_ALL;
    for (const QString &andOperator : andOperators()) {
        if (text.contains(andOperator)) {
            rule = MATCH_ALL;
            qCDebug(lcLibrary) << " - match on" << andOperator << "matching ALL";
            break;
        }
    }
    for (const QString &orOperator : orOperators()) {
        if (text.contains(orOperator)) {
            rule = MATCH_ANY;
            qCDebug(lcLibrary) << " - match on" << orOperator << "matching ANY";
            break;
        }
    }
    return rule;
}

} // namespace

QStringList tokenizeText(const QString &text)
{
    if (text.startsWith(quote))
        return {text};
    QString list = text;
    list.replace(QLatin1Char(','), QLatin1Char(';')).replace(QLatin1Char('\n'), QLatin1Char(';'));
    QStringList tokens = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &token : tokens)
        token = token.trimmed();
    return tokens;
}

bool isQuotedWord(const QString &text)
{
    return text.startsWith(quote) && text.endsWith(quote) && !text.contains(QLatin1Char(' '));
}

bool isQuotedPhrase(const QString &text)
{
    return text.startsWith(quote) && text.endsWith(quote) && !text.contains(QLatin1String("\" \""));
}

bool isExactMatch(const QString &text)
{
    return text.startsWith(QLatin1Char('='));
}

ParsedSearchText parseQuickSearchText(const QString &text)
{
    qCDebug(lcLibrary) << "parseSearchText:" << text;
    ParsedSearchText parsed;
    QString words = text;
    words.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    parsed.rule = ruleOfText(words);
    for (const QString &searchOperator : allOperators())
        words.replace(searchOperator, QStringLiteral(" "));

    // Spaces inside double quotes belong to the phrase.
    QStringList pieces {QString()};
    int quotes = 0;
    for (const QChar character : qAsConst(words)) {
        if (character == quote) {
            ++quotes;
            pieces.last().append(character);
        } else if (character == QLatin1Char(' ') && quotes % 2 == 0) {
            pieces.append(QString());
        } else {
            pieces.last().append(character);
        }
    }
    for (const QString &piece : qAsConst(pieces)) {
        const QString token = piece.trimmed();
        if (!token.isEmpty() && token != QLatin1String("\"\""))
            parsed.tokens.append(token);
    }
    qCDebug(lcLibrary) << "tokens:" << parsed.tokens;
    return parsed;
}

ParsedSearchText parseSearchTextForKeywords(const QString &text)
{
    qCDebug(lcLibrary) << "parseSearchTextForKeywords:" << text;
    ParsedSearchText parsed;
    parsed.rule = ruleOfText(text);
    for (const QString &piece : splitOnOperators(text, allOperators())) {
        const QString token = piece.trimmed();
        if (!token.isEmpty())
            parsed.tokens.append(token);
    }
    qCDebug(lcLibrary) << "tokens:" << parsed.tokens;
    return parsed;
}

QStringList splitOnOperators(QString text, QStringList operators)
{
    text = text.trimmed();
    for (int i = 0; i < operators.size(); ++i) {
        if (!text.contains(operators.at(i)))
            continue;
        const QStringList later = operators.mid(i + 1);
        QStringList pieces;
        for (const QString &part : text.split(operators.at(i), Qt::SkipEmptyParts)) {
            if (later.isEmpty())
                pieces.append(part);
            else
                pieces.append(splitOnOperators(part, later));
        }
        return pieces;
    }
    return {text};
}

Wildcard::Wildcard(const QString &text, Match match)
    : text(text)
    , match(match)
{
    if (isExactMatch(text)) {
        this->match = EQUAL_TO;
        this->text.remove(0, 1);
    } else if (isQuotedWord(text)) {
        this->match = CONTAINS_WORD;
        this->text.remove(quote);
    } else if (isQuotedPhrase(text)) {
        this->match = CONTAINS;
        this->text.remove(quote);
    } else if (text.endsWith(QLatin1Char('*'))) {
        this->match = BEGINS_WITH;
        this->text.remove(QLatin1Char('*'));
    } else if (text.startsWith(QLatin1Char('*'))) {
        this->match = ENDS_WITH;
        this->text.remove(QLatin1Char('*'));
    }
}

} // namespace Search
