#pragma once

#include "records/searchfields/SearchVocabulary.h"

#include <QString>
#include <QStringList>

// Typed search text made into tokens and a rule, and one token into a value and a match kind.
// The operators " AND ", " & ", " OR " and " | " need one space on either side and are
// compared case-sensitively.
namespace Search {

struct ParsedSearchText
{
    QStringList tokens;
    // MATCH_ANY as soon as an OR operator occurs.
    Search::Rule rule = MATCH_ALL;
};

// A dropped list of names: split at commas, semicolons and line feeds, unless it is quoted.
QStringList tokenizeText(const QString &text);
bool isQuotedWord(const QString &text);
bool isQuotedPhrase(const QString &text);
bool isExactMatch(const QString &text);

// Quick-search text: words and quoted phrases.
ParsedSearchText parseQuickSearchText(const QString &text);
// Keyword text: split at the operators only.
ParsedSearchText parseSearchTextForKeywords(const QString &text);
// The pieces of the text between the operators, in order; a piece from a split at the last
// operator of the list may keep white space around it.
QStringList splitOnOperators(QString text, QStringList operators);

// The value of one token, read from its markers: a leading "=" for an exact match, quotes for a
// word or a phrase, "*" at the end for a prefix and at the start for a suffix. Without markers
// the match is the one given.
class Wildcard
{
public:
    Wildcard() = default;
    Wildcard(const QString &text, Search::Match match);

    QString text;
    Search::Match match = MATCH_NONE;
};

} // namespace Search
