/*
 * Holds the behaviour of saved searches: a description owns a tree of nodes, nodes own filters,
 * and a filter pairs a field with a match and a value. Each level writes and reads itself as JSON
 * or as a binary stream by calling the level below. JSON carries dates, times and colours as text,
 * so values are converted on the way out and conformed to their field on the way in. The stream
 * readers report trouble through the stream's status and share two thread-local variables, which
 * limit nesting and keep searches out of search values.
 */
#include "records/searchdescription/SearchDescription.h"
#include "LibraryLogging.h"

#include "records/mediaspaces/MediaSpaceData.h"
#include "util/core/CheckedVariant.h"
#include "util/core/DataStreamLists.h"
#include "util/core/StreamableMetaType.h"
#include "util/uuid/Uuid.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDebugStateSaver>
#include <QStringList>
#include <QTime>

namespace Search {

namespace {

// Saved searches travel in settings values and queued signals carry descriptions between
// threads.
const bool typesRegistered = [] {
    registerStreamableMetaType<Search::Description>("Search::Description");
    registerStreamableMetaType<Search::SearchField>("Search::SearchField");
    registerStreamableMetaType<Search::Filter>("Search::Filter");
    registerStreamableMetaType<Search::SearchNode>("Search::SearchNode");
    return true;
}();

// Marks a custom field inside the "fixed_field" entry: the custom field "Mood" is written as
// "CUSTOM_Mood".
const QString customPrefix = QStringLiteral("CUSTOM_");

// The node reader accepts exactly this number, while the description reader also knows the older 1
// and 2. A changed description layout needs a new number and a case of its own, with the older
// cases kept so that saved searches stay readable.
constexpr qint32 nodeFormat = 1;
constexpr qint32 descriptionFormat = 3;

// Saved searches nest a few levels; a stream nesting deeper than this is corrupt, and reading
// it on would only use up the stack.
constexpr int maximumStreamDepth = 64;

// Accepts short names as well as Qt's own: "date" is matched here, while "QDate", the form
// SearchField::toJSON writes, is resolved by nameToType. An unknown name gives Invalid, which lets
// SearchField::fromJSON fill in the field's default type.
QVariant::Type typeFromJSONName(const QString &text)
{
    if (text == QLatin1String("string"))
        return QVariant::String;
    if (text == QLatin1String("date"))
        return QVariant::Date;
    if (text == QLatin1String("time"))
        return QVariant::Time;
    if (text == QLatin1String("datetime"))
        return QVariant::DateTime;
    if (text == QLatin1String("color"))
        return QVariant::Color;
    if (text == QLatin1String("ulonglong"))
        return QVariant::ULongLong;
    return QVariant::nameToType(text.toLatin1().constData());
}

// The search value as the service reads the field's type: dates, times and colours as text.
QVariant searchValueForJSON(QVariant::Type type, const QVariant &value)
{
    // Null has to stay null; converting it would lose the difference between no value and an empty
    // one.
    if (value.isNull())
        return value;
    switch (type) {
    // A value that does not convert leaves the switch and is returned unchanged, so free text such
    // as "today" in a date field goes out as typed. The other cases work the same way.
    case QVariant::Date: {
        const QDate date = value.toDate();
        if (date.isValid())
            return date.toString(Qt::ISODate);
        break;
    }
    case QVariant::Time: {
        const QTime time = value.toTime();
        if (time.isValid())
            return time.toString(Qt::ISODate);
        break;
    }
    case QVariant::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        // Sent in UTC, so noon in a zone two hours ahead goes out as 10:00:00Z.
        if (dateTime.isValid())
            return dateTime.toUTC().toString(Qt::ISODate);
        // A date-time field may hold a bare time of day. It has no date to shift to UTC and goes
        // out as it is, for instance "10:30:00".
        const QTime time = value.toTime();
        if (time.isValid())
            return time.toString(Qt::ISODate);
        break;
    }
    // name() gives the "#rrggbb" form without the alpha part, so the text "red" goes out as
    // "#ff0000".
    case QVariant::Color: {
        const QColor color = value.value<QColor>();
        if (color.isValid())
            return color.name();
        break;
    }
    default:
        break;
    }
    return value;
}

// The value a filter read from JSON holds, by its fixed field: the service sends dates, times
// and colours as text.
QVariant conformedForField(Field field, const QVariant &value)
{
    // The plain fields hold a date and their _TIME counterparts a date with time. Clip, log and
    // marker times are times of day. Fields not listed keep the value as received.
    switch (field) {
    case CREATED:
    case MODIFIED:
    case CAPTURED:
    case ARCHIVE_DATE:
        return conformTo(QVariant::Date, value);
    case CREATED_TIME:
    case MODIFIED_TIME:
    case CAPTURED_TIME:
        return conformTo(QVariant::DateTime, value);
    case CLIP_START_TIME:
    case CLIP_END_TIME:
    case LOG_IN_TIME:
    case LOG_OUT_TIME:
    case OLD_MARKER_TIME:
        return conformTo(QVariant::Time, value);
    case LOG_COLOR:
    case OLD_MARKER_COLOR:
        return conformTo(QVariant::Color, value);
    case FILE_TYPE:
        return conformExtension(value);
    default:
        return value;
    }
}

// Whether the next variant in the stream is a colour, whose reader takes a fixed number of bytes.
bool nextVariantIsColour(QDataStream &stream)
{
    // Peeking leaves the four bytes of the variant's type number for the real reader. The new
    // stream starts out big-endian, so it must take over the byte order or the number could come
    // out reversed. With fewer than four bytes left the status is not Ok and the answer is no.
    QDataStream peek(stream.device()->peek(4));
    peek.setByteOrder(stream.byteOrder());
    quint32 type = 0;
    peek >> type;
    return peek.status() == QDataStream::Ok && type == quint32(QMetaType::QColor);
}

// Search values come from settings and other processes: their counts are checked before Qt's
// reader trusts them. Besides texts, numbers, dates and lists a marker colour may be searched for.
bool readSearchValue(QDataStream &stream, QVariant &value)
{
    // Peeking needs a device; a stream without one goes straight to the checked reader.
    if (stream.device() && nextVariantIsColour(stream)) {
        stream >> value;
        return stream.status() == QDataStream::Ok;
    }
    return Util::readWalkedVariant(stream, value) && stream.status() == QDataStream::Ok;
}

// Counts the SearchNode reads now in progress on this thread. Being thread-local, it keeps
// searches read on different threads from using up each other's depth.
thread_local int streamDepth = 0;
// Set while a search value is read. A search value is never itself a search: refusing one keeps
// variants from nesting searches, each level of which the checked reader would read twice.
thread_local bool readingSearchValue = false;

// The first call in each of the four stream readers. The search types are registered as
// streamable, so a variant inside a search value could lead back into those readers; setting the
// status makes the outer read fail as well.
bool refuseInsideSearchValue(QDataStream &stream)
{
    if (!readingSearchValue)
        return false;
    stream.setStatus(QDataStream::ReadCorruptData);
    return true;
}

} // namespace

SearchField::SearchField(
    const QString &name, Group group, Field field, QVariant::Type type, const QList<Match> &matchOptions)
    : name(name)
    , matchOptions(matchOptions)
    , group(group)
    , fixedField(field)
    , type(type)
{
    // Keeps the constant, which exists only for its initialiser's effect, from being reported as
    // unused.
    Q_UNUSED(typesRegistered);
}

SearchField::SearchField(Group group, Field field, QVariant::Type type)
    : group(group)
    , fixedField(field)
    , type(type)
{
}

SearchField::SearchField(Field field)
    : fixedField(field)
    , type(QVariant::String)
{
    // Group and type are passed by reference for the helper to set; type remains String if it sets
    // no other.
    fillInDefaultBaseTypeAndGroupForField(field, group, type);
}

SearchField::SearchField(
    const QString &name, Group group, const QString &customField, QVariant::Type type, const QList<Match> &matchOptions)
    : name(name)
    , matchOptions(matchOptions)
    , group(group)
    , customField(customField)
    , type(type)
{
}

SearchField::SearchField(Group group, const QString &customField, QVariant::Type type)
    : group(group)
    , customField(customField)
    , type(type)
{
}

// Leaves the target's name, match options and allowed values alone. The three members that
// operator== compares are all copied, so both sides are equal afterwards. The stream reader of
// Filter relies on this partial copy.
SearchField &SearchField::operator=(const SearchField &other)
{
    searchFieldID = other.searchFieldID;
    readOnly = other.readOnly;
    group = other.group;
    fixedField = other.fixedField;
    customField = other.customField;
    type = other.type;
    return *this;
}

// Compares only what identifies a field. Two fields that differ just in type, name or allowed
// values are equal, and filters on them can be equal too.
bool SearchField::operator==(const SearchField &other) const
{
    return group == other.group && fixedField == other.fixedField && customField == other.customField;
}

QVariant SearchField::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("group"), groupAsString(group));
    if (isCustom()) {
        // The custom name is written with and without the prefix; fromJSON recognises the field
        // from either entry.
        map.insert(QStringLiteral("fixed_field"), customPrefix + customField);
        map.insert(QStringLiteral("custom_field"), customField);
    } else {
        map.insert(QStringLiteral("fixed_field"), fieldAsString(fixedField));
    }
    const char *typeName = type == QVariant::Invalid ? nullptr : QVariant::typeToName(type);
    map.insert(QStringLiteral("type"), typeName ? QString::fromLatin1(typeName) : QString(QLatin1String("")));
    // The short form ends after group, field and type. The flag is handed down unchanged from
    // Description::toJSON, so one call decides the form for the whole tree.
    if (flags & ShortFieldForm)
        return map;
    if (searchFieldID > 0)
        map.insert(QStringLiteral("search_field_id"), searchFieldID);
    if (!name.isEmpty())
        map.insert(QStringLiteral("name"), name);
    if (!matchOptions.isEmpty())
        map.insert(QStringLiteral("match_options"), matchListAsStringList(matchOptions));
    if (!allowedValues.isEmpty())
        map.insert(QStringLiteral("allowed_values"), QVariantList(allowedValues));
    map.insert(QStringLiteral("read_only"), readOnly);
    return map;
}

// The name is always replaced, but other members change only when their key is present, so a
// partial map can be laid over a field that is already set up.
bool SearchField::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    name = map.value(QStringLiteral("name")).toString();
    if (map.contains(QStringLiteral("match_options")))
        matchOptions = matchListFromStringList(map.value(QStringLiteral("match_options")).toStringList());
    if (map.contains(QStringLiteral("group")))
        group = groupFromString(map.value(QStringLiteral("group")).toString());
    if (map.contains(QStringLiteral("fixed_field"))) {
        const QString text = map.value(QStringLiteral("fixed_field")).toString();
        // "CUSTOM_Mood" sets customField to "Mood" and clears the fixed field, which is how a
        // field counts as custom. A "custom_field" entry is read afterwards and wins over the name
        // cut out here.
        if (text.startsWith(customPrefix)) {
            fixedField = NO_FIELD;
            customField = text.mid(customPrefix.size());
        } else {
            fixedField = fieldFromString(text, true);
        }
    }
    if (map.contains(QStringLiteral("custom_field")))
        customField = map.value(QStringLiteral("custom_field")).toString();
    if (map.contains(QStringLiteral("type")))
        type = typeFromJSONName(map.value(QStringLiteral("type")).toString());
    if (map.contains(QStringLiteral("allowed_values")))
        allowedValues = map.value(QStringLiteral("allowed_values")).toList();
    if (map.contains(QStringLiteral("read_only")))
        readOnly = map.value(QStringLiteral("read_only")).toBool();
    // The field's defaults come last, so its default group wins over the one read.
    if (fixedField != NO_FIELD && type == QVariant::Invalid)
        fillInDefaultBaseTypeAndGroupForField(fixedField, group, type);
    return true;
}

Filter::Filter(const SearchField &field, Match match, const QVariant &search)
    : m_field(field)
    , m_match(match)
    , m_search(search)
{
}

Filter::Filter(Field field, Match match, const QVariant &search)
    : m_field(field)
    , m_match(match)
    , m_search(search)
{
}

// The field's declared type comes first; the value's own type counts only when the field has none.
QVariant::Type Filter::searchType() const
{
    return m_field.type != QVariant::Invalid ? m_field.type : m_search.type();
}

QVariant Filter::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("field"), m_field.toJSON(flags));
    map.insert(QStringLiteral("match"), matchAsString(m_match));
    // The field's type chooses the conversion, not the type the value happens to have.
    map.insert(QStringLiteral("search"), searchValueForJSON(m_field.type, m_search));
    return map;
}

// The field must be read before the value, because it decides how the value is conformed: "jpg"
// for FILE_TYPE becomes "jpeg". Custom fields keep the value as received. A missing match keeps
// the old one, while a missing search value clears the old value.
bool Filter::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_field.fromJSON(map.value(QStringLiteral("field")).toMap());
    if (map.contains(QStringLiteral("match")))
        m_match = matchFromString(map.value(QStringLiteral("match")).toString());
    m_search = map.value(QStringLiteral("search"));
    if (!m_field.isCustom())
        m_search = conformedForField(m_field.fixedField, m_search);
    return true;
}

bool Filter::operator==(const Filter &other) const
{
    return m_field == other.m_field && m_match == other.m_match && m_search == other.m_search;
}

QVariant filterListToJSON(const QList<Filter> &filters, int flags)
{
    QVariantList list;
    list.reserve(filters.size());
    for (const Filter &filter : filters)
        list.append(filter.toJSON(flags));
    return list;
}

// Each element gives one filter, even if it is no map and leaves the filter at its defaults. A
// value that is not a list gives no filters.
QList<Filter> filterListFromJSON(const QVariant &value)
{
    QList<Filter> filters;
    for (const QVariant &element : value.toList()) {
        Filter filter;
        filter.fromJSON(element);
        filters.append(filter);
    }
    return filters;
}

// A value that already has the type is returned untouched. Text that cannot be parsed gives an
// invalid date, time or colour of the requested type, not the original text, so callers have to
// check validity. A type without a case gets the value back unchanged.
QVariant conformTo(QVariant::Type type, const QVariant &value)
{
    if (value.userType() == int(type))
        return value;
    qCDebug(lcLibrary) << "conforming" << value << "to" << QVariant::typeToName(type);
    switch (type) {
    case QVariant::Bool:
        return value.toBool();
    case QVariant::Date: {
        const QString text = value.toString();
        // ISO text is tried first, then Qt's text format with month names, so both spellings are
        // accepted. Date-times below follow the same order.
        QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            date = QDate::fromString(text, Qt::TextDate);
        return date;
    }
    case QVariant::Time:
        return QTime::fromString(value.toString(), Qt::TextDate);
    case QVariant::DateTime: {
        const QString text = value.toString();
        QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
        if (!dateTime.isValid())
            dateTime = QDateTime::fromString(text, Qt::TextDate);
        return dateTime;
    }
    case QVariant::Color: {
        QColor color;
        color.setNamedColor(value.toString());
        return color;
    }
    default:
        qCWarning(lcLibrary) << "unhandled conformation";
        return value;
    }
}

// Makes both spellings of the extension find the same files. The comparison is case-sensitive:
// "JPG" stays as it is.
QVariant conformExtension(const QVariant &value)
{
    if (value.toString() == QLatin1String("jpg"))
        return QStringLiteral("jpeg");
    return value;
}

// Looks at this node's own filters only; a match in a child is not reported. hasFilter,
// customFieldFilterList and the takeFilters overloads have the same limit.
QList<Filter> SearchNode::fieldFilters(Field field) const
{
    QList<Filter> found;
    for (const Filter &filter : filters) {
        if (filter.field().fixedField == field)
            found.append(filter);
    }
    return found;
}

bool SearchNode::hasFilter(Field field) const
{
    for (const Filter &filter : filters) {
        if (filter.field().fixedField == field)
            return true;
    }
    return false;
}

QList<Filter> SearchNode::customFieldFilterList(Group group) const
{
    QList<Filter> found;
    for (const Filter &filter : filters) {
        const SearchField field = filter.field();
        // Both tests are needed: a group holds fixed fields as well, and custom fields of other
        // groups may be present.
        if (field.group == group && field.isCustom())
            found.append(filter);
    }
    return found;
}

namespace {

// Splits the list in two and keeps the order within both parts. The source list is replaced only
// after the loop, so nothing is removed from it while it is being walked. Without a match the
// result is empty and the list keeps its contents.
template<typename Test>
QList<Filter> takeMatching(QList<Filter> &filters, Test test)
{
    QList<Filter> taken;
    QList<Filter> kept;
    for (const Filter &filter : qAsConst(filters)) {
        if (test(filter))
            taken.append(filter);
        else
            kept.append(filter);
    }
    filters = kept;
    return taken;
}

} // namespace

QList<Filter> SearchNode::takeFilters(Field field)
{
    return takeMatching(filters, [field](const Filter &filter) { return filter.field().fixedField == field; });
}

// Takes the field's filters with this value whatever their match, so "equal to x" and "contains x"
// both leave the node.
QList<Filter> SearchNode::takeFilters(Field field, const QVariant &search)
{
    return takeMatching(
        filters, [&](const Filter &filter) { return filter.field().fixedField == field && filter.search() == search; });
}

QList<Filter> SearchNode::takeFilters(Field field, Match match, const QVariant &search)
{
    return takeMatching(filters, [&](const Filter &filter) {
        return filter.field().fixedField == field && filter.match() == match && filter.search() == search;
    });
}

// Empty lists are left out, but the rule is always written, so a node without content still gives
// {"combine": ...}.
QVariant SearchNode::toJSON(int flags) const
{
    QVariantMap map;
    if (!filters.isEmpty())
        map.insert(QStringLiteral("filters"), filterListToJSON(filters, flags));
    if (!children.isEmpty()) {
        QVariantList list;
        list.reserve(children.size());
        for (const SearchNode &child : children)
            list.append(child.toJSON(flags));
        map.insert(QStringLiteral("children"), list);
    }
    map.insert(QStringLiteral("combine"), ruleAsString(rule));
    return map;
}

// Filters are replaced while children are added to those already there, so the node to read into
// should be a new one.
bool SearchNode::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.contains(QStringLiteral("filters")))
        filters = filterListFromJSON(map.value(QStringLiteral("filters")));
    if (map.contains(QStringLiteral("children"))) {
        for (const QVariant &element : map.value(QStringLiteral("children")).toList()) {
            SearchNode child;
            child.fromJSON(element);
            children.append(child);
        }
    }
    if (map.contains(QStringLiteral("combine")))
        rule = ruleFromString(map.value(QStringLiteral("combine")).toString());
    return true;
}

// Lists are compared element by element, so the same filters in another order make a different
// node. The comparison of children goes down the whole tree.
bool SearchNode::operator==(const SearchNode &other) const
{
    return rule == other.rule && filters == other.filters && children == other.children;
}

Description::Description(const QString &name)
    : name(name)
{
}

QVariant Description::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    // A description without an id still has the key, with an empty variant as its value.
    map.insert(QStringLiteral("search_id"), searchID.isNull() ? QVariant() : QVariant(uuidToStrippedString(searchID)));
    map.insert(QStringLiteral("search"), search.toJSON(flags));
    map.insert(QStringLiteral("group"), groupsAsStringList(groups).join(QLatin1Char(',')));
    if (!user.isEmpty())
        map.insert(QStringLiteral("user"), user);
    // Both project flags are written only when set; fromJSON takes a missing one as false.
    if (resolveProjectEntries)
        map.insert(QStringLiteral("resolve_project_entries"), true);
    if (uniqueProjectAssets)
        map.insert(QStringLiteral("unique_project_assets"), true);
    return map;
}

// A missing "search_id" keeps the description's present id, whereas name, user, groups and the
// project flags are overwritten even when their keys are absent.
bool Description::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    name = map.value(QStringLiteral("name")).toString();
    if (map.contains(QStringLiteral("search_id")))
        searchID = QUuid::fromString(map.value(QStringLiteral("search_id")).toString());
    search.fromJSON(map.value(QStringLiteral("search")));
    groups = groupsFromStringList(map.value(QStringLiteral("group")).toString().split(QLatin1Char(',')));
    user = map.value(QStringLiteral("user")).toString();
    resolveProjectEntries = map.value(QStringLiteral("resolve_project_entries"), false).toBool();
    uniqueProjectAssets = map.value(QStringLiteral("unique_project_assets"), false).toBool();
    return true;
}

QUuid Description::createSearchID()
{
    return createRandomUuid();
}

// The UUID goes in as a one-element list in QUuid's braced text form, the shape adaptSearch gives
// for a list of UUIDs. The tree thus already names its media space, and adapting it later changes
// nothing.
Description buildMediaSpaceSearch(const Qorm::MediaSpaceData &mediaSpace)
{
    Description description;
    description.search.filters.append(
        Filter(MEDIA_SPACES_UUIDS, EQUAL_TO, QVariant(QStringList {mediaSpace.mediaSpaceUUID().toString()})));
    return description;
}

// Writes just the three members that operator== compares. The type is not among them, so a field
// read back has the type of the object it was read into.
QDataStream &operator<<(QDataStream &stream, const SearchField &field)
{
    return stream << qint32(field.group) << qint32(field.fixedField) << field.customField;
}

QDataStream &operator>>(QDataStream &stream, SearchField &field)
{
    if (refuseInsideSearchValue(stream))
        return stream;
    qint32 group = 0;
    qint32 fixedField = 0;
    QString customField;
    // Read into locals first, so a stream that ends early leaves the field as it was.
    stream >> group >> fixedField >> customField;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // The enumerations have a fixed underlying type: any number read is a value of them.
    field.group = Group(group);
    field.fixedField = Field(fixedField);
    field.customField = customField;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const Filter &filter)
{
    return stream << filter.field() << qint32(filter.match()) << filter.search();
}

// Field, match and value are taken over one after another, so a failure in the value leaves a
// filter with the new field and match but its old value.
QDataStream &operator>>(QDataStream &stream, Filter &filter)
{
    if (refuseInsideSearchValue(stream))
        return stream;
    // Read into a default field: the filter's field keeps its name, match options and allowed
    // values, and takes id, read-only and type from the default.
    SearchField field;
    stream >> field;
    if (stream.status() != QDataStream::Ok)
        return stream;
    filter.m_field = field;
    qint32 match = 0;
    stream >> match;
    if (stream.status() != QDataStream::Ok)
        return stream;
    filter.m_match = Match(match);
    QVariant search;
    // Raised only round the value: the field above is read by an operator that refuses while the
    // flag is set. A filter inside a value is refused at its first line, so this section never
    // nests and the flag can simply go back to false.
    readingSearchValue = true;
    const bool read = readSearchValue(stream, search);
    readingSearchValue = false;
    if (read)
        filter.m_search = search;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const SearchNode &node)
{
    // Lists as Qt writes them: a count, then the elements.
    stream << nodeFormat << qint32(node.rule) << node.filters << node.children;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SearchNode &node)
{
    if (refuseInsideSearchValue(stream))
        return stream;
    qint32 format = 0;
    stream >> format;
    // A node of another format is left as it was and sets no error; the bytes after its number
    // remain in the stream.
    if (stream.status() != QDataStream::Ok || format != nodeFormat)
        return stream;
    // The root is read at depth 0, so 64 levels, the root included, are accepted and the 65th
    // marks the stream as corrupt.
    if (streamDepth >= maximumStreamDepth) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // Raised after the last early return. Nothing returns before the matching decrement, so the
    // count is also restored when a read fails; otherwise later reads on this thread would start
    // too deep.
    ++streamDepth;
    qint32 rule = 0;
    stream >> rule;
    if (stream.status() == QDataStream::Ok)
        node.rule = Rule(rule);
    readCheckedList(stream, node.filters);
    // A child of another format stays an empty node.
    readCheckedList(stream, node.children);
    --streamDepth;
    return stream;
}

// Groups, user and the two project flags are not part of the stream, so a reader keeps whatever
// its description already had for them. The JSON form carries them.
QDataStream &operator<<(QDataStream &stream, const Description &description)
{
    return stream << descriptionFormat << description.name << description.searchID << description.search;
}

QDataStream &operator>>(QDataStream &stream, Description &description)
{
    if (refuseInsideSearchValue(stream))
        return stream;
    qint32 format = 0;
    stream >> format;
    if (stream.status() != QDataStream::Ok)
        return stream;
    switch (format) {
    case 3:
        stream >> description.name >> description.searchID >> description.search;
        break;
    // These layouts have no tree, so their filters go straight onto the root node. Only format 2
    // stores an id; with format 1 the description keeps the one it has.
    case 2:
    case 1: {
        // Older saved searches: a flat filter list under a rule, the id after the list.
        qint32 rule = 0;
        stream >> description.name >> rule;
        if (stream.status() != QDataStream::Ok)
            break;
        description.search.rule = Rule(rule);
        readCheckedList(stream, description.search.filters);
        if (format == 2)
            stream >> description.searchID;
        break;
    }
    // An unknown format leaves the description unchanged and the stream's status Ok, so the status
    // alone does not tell that nothing was read.
    default:
        break;
    }
    return stream;
}

// Items separated by single spaces; a node lists its filters when it is a leaf, else its children.
QDebug operator<<(QDebug debug, const SearchField &field)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << groupAsString(field.group) << ' ' << fieldAsString(field.fixedField) << ' '
                              << field.customField;
    return debug;
}

QDebug operator<<(QDebug debug, const Filter &filter)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Filter: " << filter.field() << ' ' << matchAsString(filter.match()) << ' ';
    // Quoting is switched back on for the value alone, which shows where a text with spaces begins
    // and ends. The saver restores the caller's settings on return.
    debug.quote() << filter.search();
    return debug;
}

QDebug operator<<(QDebug debug, const SearchNode &node)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Node:   " << ruleAsString(node.rule) << " OF:\n\n";
    // A node with both filters and children prints only its children, and an empty node prints
    // just its heading.
    if (!node.hasChildren() && !node.filters.isEmpty()) {
        for (const Filter &filter : node.filters)
            debug << "    " << filter << '\n';
    } else {
        for (const SearchNode &child : node.children)
            debug << "  " << child << '\n';
    }
    return debug;
}

// Shows the name and the tree only; the id, groups, user and project flags have to be logged
// separately.
QDebug operator<<(QDebug debug, const Description &description)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Description:\nname " << description.name << "\nSearch:\n" << description.search;
    return debug;
}

} // namespace Search
