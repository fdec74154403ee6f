// Feeds fuzzed text, as a user types or drops it, to the search text parsers
// (SearchTextParsing.cpp): quick-search text, keyword text, a dropped list of names and one
// token's markers. The first byte picks the parser; the rest is the text (UTF-8). Whatever the
// text: quick-search tokens are trimmed and never empty nor a bare pair of quotes, and the rule is
// "any" exactly when an OR operator stands in the text; keyword tokens are trimmed, never empty
// and hold no operator; a dropped list's names hold no separator and no white space at their
// ends, unless the text starts with a quote, which gives it whole; a token's value keeps its text
// less its markers. The quick-search description built from the text has one MATCH_ANY child
// per token that leaves something to look for, each with the same fields, and is valid exactly
// when it has children.
#include "FuzzSupport.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/searchdescription/SearchBuilders.h"
#include "records/searchdescription/SearchTextParsing.h"

#include <cstdint>

namespace {

const QStringList operators
    = {QStringLiteral(" AND "), QStringLiteral(" & "), QStringLiteral(" OR "), QStringLiteral(" | ")};

bool trimmedNonEmpty(const QString &token)
{
    return !token.isEmpty() && token == token.trimmed();
}

bool hasOr(const QString &text)
{
    return text.contains(QLatin1String(" OR ")) || text.contains(QLatin1String(" | "));
}

void quickSearch(const QString &text)
{
    const Search::ParsedSearchText parsed = Search::parseQuickSearchText(text);
    for (const QString &token : parsed.tokens)
        check(trimmedNonEmpty(token) && token != QLatin1String("\"\""));
    QString spaced = text;
    spaced.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    check((parsed.rule == Search::MATCH_ANY) == hasOr(spaced));
}

void keywords(const QString &text)
{
    const Search::ParsedSearchText parsed = Search::parseSearchTextForKeywords(text);
    for (const QString &token : parsed.tokens) {
        check(trimmedNonEmpty(token));
        for (const QString &op : operators)
            check(!token.contains(op));
    }
    check((parsed.rule == Search::MATCH_ANY) == hasOr(text));
    // Splitting its pieces again changes nothing.
    for (const QString &token : parsed.tokens)
        check(Search::splitOnOperators(token, operators) == QStringList {token});
}

void droppedNames(const QString &text)
{
    const QStringList names = Search::tokenizeText(text);
    if (text.startsWith(QLatin1Char('"'))) {
        check(names == QStringList {text});
        return;
    }
    for (const QString &name : names) {
        check(name == name.trimmed());
        check(
            !name.contains(QLatin1Char(',')) && !name.contains(QLatin1Char(';')) && !name.contains(QLatin1Char('\n')));
    }
}

void token(const QString &text)
{
    const Search::Wildcard value(text, Search::CONTAINS);
    check(value.match != Search::MATCH_NONE);
    if (text.startsWith(QLatin1Char('='))) {
        check(value.match == Search::EQUAL_TO && value.text == text.mid(1));
        return;
    }
    check(value.text.size() <= text.size());
    if (value.match == Search::CONTAINS && !Search::isQuotedPhrase(text))
        check(value.text == text);
}

Qorm::CustomMetaDataConfigurationData metadataTemplate()
{
    QList<Qorm::CustomMetaDataFieldData> fields;
    for (const auto extends : {Qorm::CustomMetaDataFieldData::Assets, Qorm::CustomMetaDataFieldData::Logs}) {
        Qorm::CustomMetaDataFieldData field;
        field.setDatabaseColumnName(QStringLiteral("note"));
        field.setType(QVariant::String);
        field.setExtends(extends);
        fields.append(field);
    }
    Qorm::CustomMetaDataConfigurationData made;
    made.setFields(fields);
    return made;
}

void quickSearchDescription(const QString &text)
{
    static const Qorm::CustomMetaDataConfigurationData fields = metadataTemplate();
    const Search::Description description = Search::buildQuickSearch(text, fields);
    check(description.isValid() == !description.search.children.isEmpty());
    check(description.search.filters.isEmpty());
    check(description.search.children.size() <= Search::parseQuickSearchText(text).tokens.size());
    const int fieldCount
        = description.search.children.isEmpty() ? 0 : description.search.children.first().filters.size();
    for (const Search::SearchNode &child : description.search.children) {
        check(child.rule == Search::MATCH_ANY && child.children.isEmpty());
        check(child.filters.size() == fieldCount);
        for (const Search::Filter &filter : child.filters)
            check(!filter.search().toString().isEmpty() && filter.field().type == QVariant::String);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(fuzzBytes(data, size, 1));
    switch (data[0] % 5) {
    case 0:
        quickSearch(text);
        break;
    case 1:
        keywords(text);
        break;
    case 2:
        droppedNames(text);
        break;
    case 3:
        token(text);
        break;
    default:
        quickSearchDescription(text);
        break;
    }
    return 0;
}
