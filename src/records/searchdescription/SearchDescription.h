#pragma once

#include "records/searchfields/SearchVocabulary.h"

#include <QDataStream>
#include <QDebug>
#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace Qorm {
class MediaSpaceData;
}

// A search as a tree of conditions, with the JSON form the search service takes and the stream
// form saved searches are kept in.
namespace Search {

// Bit 1 of the JSON flags: a field's short form, which only identifies it.
constexpr int ShortFieldForm = 1;

// What a filter looks at: a fixed field of the vocabulary or a custom field by its key. Its
// identity is group, fixed field and custom key.
class SearchField
{
public:
    SearchField() = default;
    SearchField(const SearchField &other) = default;
    SearchField(const QString &name, Search::Group group, Search::Field field, QVariant::Type type,
        const QList<Search::Match> &matchOptions = {});
    SearchField(Search::Group group, Search::Field field, QVariant::Type type);
    // Group and type are the field's defaults (fillInDefaultBaseTypeAndGroupForField).
    explicit SearchField(Search::Field field);
    SearchField(const QString &name, Search::Group group, const QString &customField, QVariant::Type type,
        const QList<Search::Match> &matchOptions = {});
    SearchField(Search::Group group, const QString &customField, QVariant::Type type);

    // Copies what the search needs (id, read-only, identity and type); the target keeps its own
    // name, match options and allowed values, which describe it to the user.
    SearchField &operator=(const SearchField &other);

    bool operator==(const SearchField &other) const;
    bool operator!=(const SearchField &other) const { return !(*this == other); }

    bool isCustom() const { return !customField.isEmpty(); }

    QVariant toJSON(int flags = 0) const;
    bool fromJSON(const QVariant &value);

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
    void setField(const SearchField &field) { m_field = field; }
    Search::Match match() const { return m_match; }
    void setMatch(Search::Match match) { m_match = match; }
    QVariant search() const { return m_search; }
    void setSearch(const QVariant &search) { m_search = search; }
    // The field's type, or the search value's where the field has none.
    QVariant::Type searchType() const;
    bool isValid() const { return m_match != MATCH_NONE; }

    QVariant toJSON(int flags = 0) const;
    bool fromJSON(const QVariant &value);

    bool operator==(const Filter &other) const;
    bool operator!=(const Filter &other) const { return !(*this == other); }

private:
    friend QDataStream &operator>>(QDataStream &stream, Filter &filter);

    SearchField m_field;
    Search::Match m_match = MATCH_NONE;
    QVariant m_search;
};

QVariant filterListToJSON(const QList<Filter> &filters, int flags = 0);
QList<Filter> filterListFromJSON(const QVariant &value);

// The value as the type the field searches (Bool, Date, Time, DateTime or Color); a text that
// does not parse gives an invalid value of that type, another type keeps the value.
QVariant conformTo(QVariant::Type type, const QVariant &value);
// The service knows JPEG files by "jpeg" only.
QVariant conformExtension(const QVariant &value);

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
    QList<Filter> customFieldFilterList(Search::Group group) const;
    // Remove the matching filters and return them in order; the rest keep their order.
    QList<Filter> takeFilters(Search::Field field);
    QList<Filter> takeFilters(Search::Field field, const QVariant &search);
    QList<Filter> takeFilters(Search::Field field, Search::Match match, const QVariant &search);

    QVariant toJSON(int flags = 0) const;
    bool fromJSON(const QVariant &value);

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

    QVariant toJSON(int flags = 0) const;
    bool fromJSON(const QVariant &value);

    // A new random id for a search; this description is not changed.
    static QUuid createSearchID();

    // True while no node of the tree filters on media spaces.
    bool needsMediaSpaceAdapt() const;
    // Restrict the search to some media spaces, unless the tree names some already: the tree
    // goes under a new MATCH_ALL root beside a MATCH_ANY node holding the media-space filter.
    void adaptSearch(const Search::Filter &filter);
    void adaptSearch(const QString &mediaSpaceName);
    void adaptSearch(const QStringList &mediaSpaceUUIDs);
    void adaptSearch(const QList<QUuid> &mediaSpaceUUIDs);
    void adaptSearch(const QList<int> &mediaSpaceIDs);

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

// Stream forms. A field streams its identity only; a node and a description carry a format
// number (1 and 3; a description of format 1 or 2, a flat filter list, still reads). Groups,
// user and options of a description are not streamed: the target keeps its own.
QDataStream &operator<<(QDataStream &stream, const SearchField &field);
QDataStream &operator>>(QDataStream &stream, SearchField &field);
QDataStream &operator<<(QDataStream &stream, const Filter &filter);
QDataStream &operator>>(QDataStream &stream, Filter &filter);
QDataStream &operator<<(QDataStream &stream, const SearchNode &node);
QDataStream &operator>>(QDataStream &stream, SearchNode &node);
QDataStream &operator<<(QDataStream &stream, const Description &description);
QDataStream &operator>>(QDataStream &stream, Description &description);

QDebug operator<<(QDebug debug, const SearchField &field);
QDebug operator<<(QDebug debug, const Filter &filter);
QDebug operator<<(QDebug debug, const SearchNode &node);
QDebug operator<<(QDebug debug, const Description &description);

} // namespace Search

Q_DECLARE_METATYPE(Search::Description)
Q_DECLARE_METATYPE(Search::SearchField)
Q_DECLARE_METATYPE(Search::Filter)
Q_DECLARE_METATYPE(Search::SearchNode)
