#pragma once

#include "records/searchdescription/SearchDescription.h"

namespace Qorm {
class CustomMetaDataConfigurationData;
}

// Rewrites of search descriptions.
namespace Search {

// Typed quick-search text: the tags "#marker", "#clip", "#subclip", "#sequences" and "#images"
// (the last of these in that order decides) choose the groups and are removed; every other word
// or quoted phrase becomes a MATCH_ANY child looking for it in the text fields of those groups,
// the template's text fields included. Text of only tags, or of words that leave nothing to
// look for (a lone quote, star or "="), gives no children: not valid.
Search::Description buildQuickSearch(
    const QString &text, const Qorm::CustomMetaDataConfigurationData &metadataTemplate);
// The entries of one project folder.
Search::Description buildProjectFolderSearch(int projectID, int folderID);

// Keyword expansion: an EQUAL_TO filter whose text joins several values with " AND ", " & ",
// " OR " or " | " becomes a node of one EQUAL_TO filter per value, combined by the operator.
// Appends the filter, expanded or as it is, to a node being built.
void parseForKeywords(Search::SearchNode &node, const Search::Filter &filter);
// Sets out to the expansion of in. A node with filters loses its children.
void parseForKeywords(Search::SearchNode &out, const Search::SearchNode &in);
// A copy of the description with its tree expanded.
Search::Description parseForKeywords(const Search::Description &description);

} // namespace Search
