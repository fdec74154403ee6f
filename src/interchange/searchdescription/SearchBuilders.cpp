/*
 * Expands filters whose text joins several values into nodes with one filter per value. The
 * description form copies its argument and passes the tree to the node form. That form recurses
 * through nodes without filters and hands each filter of the other nodes to the filter form.
 */
#include "interchange/searchdescription/SearchBuilders.h"

#include "interchange/searchdescription/SearchTextParsing.h"

namespace Search {

void parseForKeywords(SearchNode &node, const Filter &filter)
{
    const QVariant search = filter.search();
    if (filter.match() == EQUAL_TO && search.userType() == QMetaType::QString) {
        const ParsedSearchText parsed = parseSearchTextForKeywords(search.toString().trimmed());
        // A single token means nothing was joined; the filter is then kept with its original,
        // untrimmed search value.
        if (parsed.tokens.size() >= 2) {
            SearchNode keywords;
            keywords.rule = parsed.rule;
            for (const QString &token : parsed.tokens) {
                Filter part = filter;
                part.setSearch(token);
                keywords.filters.append(part);
            }
            node.children.append(keywords);
            return;
        }
    }
    node.filters.append(filter);
}

void parseForKeywords(SearchNode &out, const SearchNode &in)
{
    SearchNode result;
    result.rule = in.rule;
    if (in.filters.isEmpty()) {
        for (const SearchNode &child : in.children) {
            SearchNode expanded;
            parseForKeywords(expanded, child);
            result.children.append(expanded);
        }
    } else {
        for (const Filter &filter : in.filters)
            parseForKeywords(result, filter);
    }
    // With MATCH_ALL, a plain filter beside an expanded "a OR b" becomes two children: one holding
    // the filter, one wrapping the keyword node.
    if (!result.filters.isEmpty() && !result.children.isEmpty()) {
        // Plain filters and keyword nodes side by side, under the node's rule.
        SearchNode plain;
        plain.rule = result.rule;
        plain.filters = result.filters;
        SearchNode keywords;
        keywords.rule = result.rule;
        keywords.children = result.children;
        result.filters.clear();
        result.children = {plain, keywords};
    }
    // Assigned last, so out and in may be the same node.
    out = result;
}

Description parseForKeywords(const Description &description)
{
    Description expanded = description;
    parseForKeywords(expanded.search, description.search);
    return expanded;
}

} // namespace Search
