#pragma once

#include "interchange/searchfields/SearchVocabulary.h"

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {
class MediaSpaceData;
}

// A search as a tree of conditions. So far this holds what the browser stores read and build:
// the tree, its equality and the media-space listing; the text forms come with the search page.
namespace Search {

// What a filter looks at: a fixed field of the vocabulary or a custom field by its key. Its
// identity is group, fixed field and custom key.
class SearchField
{
public:
    SearchField() = default;
    // Takes the vocabulary's value type of the field.
    explicit SearchField(Search::Field field);

    bool operator==(const SearchField &other) const;
    bool operator!=(const SearchField &other) const { return !(*this == other); }

    int searchFieldID = -1;
    QString name;
    QList<Search::Match> matchOptions;
    Search::Group group = SEARCH_NONE;
    Search::Field fixedField = NO_FIELD;
    QString customField;
    QVariant::Type type = QVariant::Invalid;
    bool readOnly = true;
    QList<QVariant> allowedValues;
};

// One condition: a field, a match kind and a search value.
class Filter
{
public:
    Filter() = default;
    Filter(const SearchField &field, Search::Match match, const QVariant &search);
    Filter(Search::Field field, Search::Match match, const QVariant &search);

    SearchField field() const { return m_field; }
    Search::Match match() const { return m_match; }
    QVariant search() const { return m_search; }
    bool isValid() const { return m_match != MATCH_NONE; }

    bool operator==(const Filter &other) const;
    bool operator!=(const Filter &other) const { return !(*this == other); }

private:
    SearchField m_field;
    Search::Match m_match = MATCH_NONE;
    QVariant m_search;
};

// A node of the tree: its own filters and children, combined by its rule. The queries look at
// the node's own filters only, never into the children.
class SearchNode
{
public:
    bool isValid() const { return !filters.isEmpty() || !children.isEmpty(); }
    bool hasChildren() const { return !children.isEmpty(); }
    bool isLeaf() const { return children.isEmpty() && !filters.isEmpty(); }

    QList<Filter> fieldFilters(Search::Field field) const;
    bool hasFilter(Search::Field field) const;

    bool operator==(const SearchNode &other) const;
    bool operator!=(const SearchNode &other) const { return !(*this == other); }

    QList<Filter> filters;
    QList<SearchNode> children;
    Search::Rule rule = MATCH_ALL;
};

// A whole search. Two descriptions are equal when their trees are: name, id, groups, user and
// options do not count, so a search thread can skip one equal to a search already queued.
class Description
{
public:
    Description() = default;
    explicit Description(const QString &name);

    bool isValid() const { return search.isValid(); }
    bool operator==(const Description &other) const { return search == other.search; }
    bool operator!=(const Description &other) const { return !(*this == other); }

    QString name;
    QUuid searchID;
    SearchNode search;
    QFlags<Search::Group> groups = SEARCH_ALL_FIELDS;
    QString user;
    bool resolveProjectEntries = false;
    bool uniqueProjectAssets = false;
};

// Everything on one media space: one filter on its UUID (text with braces, in a list).
Description buildMediaSpaceSearch(const Qorm::MediaSpaceData &mediaSpace);

} // namespace Search

Q_DECLARE_METATYPE(Search::Description)
Q_DECLARE_METATYPE(Search::SearchField)
Q_DECLARE_METATYPE(Search::Filter)
Q_DECLARE_METATYPE(Search::SearchNode)
