#pragma once

#include <QString>

namespace SearchableText {

// How often the search text occurs in the text, ignoring case, overlapping occurrences too
// ("aa" twice in "aaa"); 0 for an empty search text.
int countMatches(const QString &text, const QString &search);

} // namespace SearchableText
