/*
 * Holds the comparisons, lookups and constructors of the search tree, plus a ready-made search for
 * one media space. Equality runs from nodes through filters down to fields, so a change to what
 * identifies a field changes which whole searches count as equal. The four types are also
 * registered with Qt's meta-type system during static initialization.
 */
#include "interchange/searchdescription/SearchDescription.h"

#include "records/mediaspaces/MediaSpaceData.h"

#include <QStringList>

namespace Search {

namespace {

// Queued signals carry descriptions between threads.
const bool typesRegistered = [] {
    qRegisterMetaType<Search::Description>("Search::Description");
    qRegisterMetaType<Search::SearchField>("Search::SearchField");
    qRegisterMetaType<Search::Filter>("Search::Filter");
    qRegisterMetaType<Search::SearchNode>("Search::SearchNode");
    return true;
}();

} // namespace

// Sets the fixed field and its type only. The group stays SEARCH_NONE, so the result differs from
// a field with the same fixed field in another group.
SearchField::SearchField(Search::Field field)
    : fixedField(field)
    , type(fieldType(field))
{
    Q_UNUSED(typesRegistered);
}

bool SearchField::operator==(const SearchField &other) const
{
    return group == other.group && fixedField == other.fixedField && customField == other.customField;
}

Filter::Filter(const SearchField &field, Search::Match match, const QVariant &search)
    : m_field(field)
    , m_match(match)
    , m_search(search)
{
}

Filter::Filter(Search::Field field, Search::Match match, const QVariant &search)
    : m_field(field)
    , m_match(match)
    , m_search(search)
{
}

bool Filter::operator==(const Filter &other) const
{
    return m_field == other.m_field && m_match == other.m_match && m_search == other.m_search;
}

QList<Filter> SearchNode::fieldFilters(Search::Field field) const
{
    QList<Filter> found;
    for (const Filter &filter : filters) {
        if (filter.field().fixedField == field)
            found.append(filter);
    }
    return found;
}

bool SearchNode::hasFilter(Search::Field field) const
{
    for (const Filter &filter : filters) {
        if (filter.field().fixedField == field)
            return true;
    }
    return false;
}

bool SearchNode::operator==(const SearchNode &other) const
{
    // Lists compare element by element, so the same filters in another order make a different
    // node.
    return rule == other.rule && filters == other.filters && children == other.children;
}

Description::Description(const QString &name)
    : name(name)
{
}

Description buildMediaSpaceSearch(const Qorm::MediaSpaceData &mediaSpace)
{
    Description description;
    // The value is a list even for one UUID, so it is not a QString and keyword expansion passes
    // it through.
    description.search.filters.append(
        Filter(MEDIA_SPACES_UUIDS, EQUAL_TO, QVariant(QStringList {mediaSpace.mediaSpaceUUID().toString()})));
    return description;
}

} // namespace Search
