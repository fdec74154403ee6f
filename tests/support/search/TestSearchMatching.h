#pragma once

// How the search stand-in judges a hit against a search tree, the "search" node of a description
// in JSON form ("filters", "children", "combine"): a node holds when all ("MATCH_ALL") or one
// ("MATCH_ANY") of its filters and children hold, and a node without either narrows nothing.
// A filter holds when one of the hit's values of its field meets the match, texts compared
// without regard to case; a field the hit has no value of meets only "DOES_NOT_CONTAIN" and
// "IS_NOT_EQUAL_TO". Field values are read from hits as the service writes them (the clip or
// sequence record under "data", "media_space_id" beside it). Fields, match kinds and search values the
// stand-in cannot judge from those records are refused rather than matched.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace TestSearch {

struct Verdict
{
    bool matches = false;
    // Why the tree cannot be judged; empty when it can.
    QString refusal;
};

Verdict judge(const QVariant &tree, const QVariantMap &hit);

} // namespace TestSearch
