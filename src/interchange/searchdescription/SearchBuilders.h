#pragma once

#include "interchange/searchdescription/SearchDescription.h"

// Rewrites of search descriptions.
namespace Search {

// Keyword expansion: an EQUAL_TO filter whose text joins several values with " AND ", " & ",
// " OR " or " | " becomes a node of one EQUAL_TO filter per value, combined by the operator.
// Appends the filter, expanded or as it is, to a node being built.
void parseForKeywords(Search::SearchNode &node, const Search::Filter &filter);
// Sets out to the expansion of in. A node with filters loses its children.
void parseForKeywords(Search::SearchNode &out, const Search::SearchNode &in);
// A copy of the description with its tree expanded.
Search::Description parseForKeywords(const Search::Description &description);

} // namespace Search
