/*
 * Converts between the numbers, key strings and display texts of search groups, fields, match
 * kinds, rules and item types, and gives fields their value types and default groups. Row tables
 * hold the data for fields, match kinds and item types. Key conversions of groups, fields and
 * match kinds go through three maps, made by the build functions and kept once for the process,
 * while display texts, field types and item types are read straight from the rows. Field and item
 * type rows are found by position, so row order and enumeration values must change together.
 */
#include "records/searchfields/SearchVocabulary.h"
#include "LibraryLogging.h"

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QCoreApplication>

#include <iterator>

namespace Search {

namespace {

// Names the value types the rows can hold as plain constants. The ids of the two media types come
// from qMetaTypeId at run time, so variantType translates to QVariant types when a row is read.
enum class ValueType {
    None,
    String,
    StringList,
    Date,
    Time,
    DateTime,
    Int,
    UInt,
    ULongLong,
    Double,
    Bool,
    Color,
    Timecode,
    FrameRate
};

// A row does not store its own field value; its index in the table is that value. A new field
// therefore needs its row at exactly the matching position.
struct FieldRow
{
    const char *key; // null: the field has no key string
    const char *userName; // null: the field has no user name
    // The type fieldType reports. It may differ from baseType: CLIP_DURATION has Timecode here and
    // Time there, LOG_RATING has String here and Int there.
    ValueType type;
    ValueType baseType; // what a search field of it holds when nothing else says
    Group defaultGroup; // SEARCH_NONE: a search field keeps the group it was given
};

// One row per field value 0 to 90, in value order.
const FieldRow fieldRows[] = {
    {"NO_FIELD", nullptr, ValueType::None, ValueType::String, SEARCH_NONE},
    {"FILENAME", QT_TRANSLATE_NOOP("QObject", "Filename"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"COMPLETE_BASENAME", QT_TRANSLATE_NOOP("QObject", "Basename"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"DIR", QT_TRANSLATE_NOOP("QObject", "Path"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"MIMETYPE", nullptr, ValueType::String, ValueType::String, SEARCH_NONE},
    {"CREATED", QT_TRANSLATE_NOOP("QObject", "Created"), ValueType::DateTime, ValueType::Date, SEARCH_FILES},
    {"CREATED_TIME", QT_TRANSLATE_NOOP("QObject", "Created time"), ValueType::DateTime, ValueType::DateTime,
        SEARCH_FILES},
    {"MODIFIED", QT_TRANSLATE_NOOP("QObject", "Modified"), ValueType::DateTime, ValueType::Date, SEARCH_FILES},
    {"MODIFIED_TIME", QT_TRANSLATE_NOOP("QObject", "Modified time"), ValueType::DateTime, ValueType::DateTime,
        SEARCH_FILES},
    {nullptr, QT_TRANSLATE_NOOP("QObject", "Username"), ValueType::String, ValueType::String, SEARCH_NONE},
    {"CLIPNAME", QT_TRANSLATE_NOOP("QObject", "Clipname"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"PROJECT", QT_TRANSLATE_NOOP("QObject", "Project"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"SCENE", QT_TRANSLATE_NOOP("QObject", "Scene"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"TAKE", QT_TRANSLATE_NOOP("QObject", "Take"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"CLIP", nullptr, ValueType::String, ValueType::String, SEARCH_NONE},
    {"MEDIA_SPACES_NAMES", QT_TRANSLATE_NOOP("QObject", "Media Space"), ValueType::StringList, ValueType::String,
        SEARCH_FILES},
    {"MEDIA_SPACES_UUIDS", nullptr, ValueType::StringList, ValueType::String, SEARCH_FILES},
    {"MEDIA_SPACES_IDS", nullptr, ValueType::StringList, ValueType::String, SEARCH_FILES},
    {"TAPE", QT_TRANSLATE_NOOP("QObject", "Tape"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"COMMENTS", QT_TRANSLATE_NOOP("QObject", "Comments"), ValueType::String, ValueType::String, SEARCH_ASSETS},
    {"CAPTURED", QT_TRANSLATE_NOOP("QObject", "Captured"), ValueType::DateTime, ValueType::Date, SEARCH_FILES},
    {"CAPTURED_TIME", QT_TRANSLATE_NOOP("QObject", "Captured time"), ValueType::DateTime, ValueType::DateTime,
        SEARCH_FILES},
    {"CLIP_START_TIME", QT_TRANSLATE_NOOP("QObject", "Clip start time"), ValueType::Timecode, ValueType::Time,
        SEARCH_FILES},
    {"CLIP_END_TIME", QT_TRANSLATE_NOOP("QObject", "Clip end time"), ValueType::Timecode, ValueType::Time,
        SEARCH_FILES},
    {"CLIP_DURATION", QT_TRANSLATE_NOOP("QObject", "Clip duration"), ValueType::Timecode, ValueType::Time,
        SEARCH_FILES},
    {"CLIP_PARENT", nullptr, ValueType::Int, ValueType::Int, SEARCH_FILES},
    {"CLIP_ID", nullptr, ValueType::Int, ValueType::Int, SEARCH_FILES},
    {"CLIP_VIRTUAL_PARENT", nullptr, ValueType::Int, ValueType::Int, SEARCH_FILES},
    {"ASSET_VERSION_COLLECTION_UUID", nullptr, ValueType::String, ValueType::String, SEARCH_ASSETS},
    {"ASSET_NLE_ID", nullptr, ValueType::String, ValueType::String, SEARCH_ASSETS},
    {"LOG_COMMENT", QT_TRANSLATE_NOOP("QObject", "Marker description"), ValueType::String, ValueType::String,
        SEARCH_LOGS},
    {"LOG_RATING", QT_TRANSLATE_NOOP("QObject", "Marker rating"), ValueType::String, ValueType::Int, SEARCH_LOGS},
    {"LOG_NAME", QT_TRANSLATE_NOOP("QObject", "Marker name"), ValueType::String, ValueType::String, SEARCH_LOGS},
    {"LOG_IN_TIME", QT_TRANSLATE_NOOP("QObject", "Marker in time"), ValueType::DateTime, ValueType::Time, SEARCH_LOGS},
    {"LOG_OUT_TIME", QT_TRANSLATE_NOOP("QObject", "Marker out time"), ValueType::DateTime, ValueType::Time,
        SEARCH_LOGS},
    {"LOG_COLOR", QT_TRANSLATE_NOOP("QObject", "Marker colour"), ValueType::Color, ValueType::Color, SEARCH_LOGS},
    {"LOG_SOURCE", QT_TRANSLATE_NOOP("QObject", "Marker source"), ValueType::String, ValueType::String, SEARCH_LOGS},
    {"LOG_SOURCE_METADATA", nullptr, ValueType::None, ValueType::String, SEARCH_NONE},
    {"LOG_APPROVED", QT_TRANSLATE_NOOP("QObject", "Marker approved"), ValueType::Bool, ValueType::Bool, SEARCH_LOGS},
    {"MARKER_COMMENT", QT_TRANSLATE_NOOP("QObject", "Marker comments"), ValueType::None, ValueType::String,
        SEARCH_NONE},
    {"OLD_MARKER_COMMENT", QT_TRANSLATE_NOOP("QObject", "Marker comments (old)"), ValueType::String, ValueType::String,
        SEARCH_SEQUENCES},
    {"OLD_MARKER_COLOR", QT_TRANSLATE_NOOP("QObject", "Marker colour (old)"), ValueType::Color, ValueType::Color,
        SEARCH_SEQUENCES},
    {"OLD_MARKER_TIME", QT_TRANSLATE_NOOP("QObject", "Marker time (old)"), ValueType::DateTime, ValueType::Time,
        SEARCH_SEQUENCES},
    {"ARCHIVE_DATE", QT_TRANSLATE_NOOP("QObject", "Archive Date"), ValueType::DateTime, ValueType::Date, SEARCH_FILES},
    {"ARCHIVE_TYPE", QT_TRANSLATE_NOOP("QObject", "Archive Type"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"ARCHIVE_TAPE", QT_TRANSLATE_NOOP("QObject", "Archive Tape"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"CAPTURE_ID", nullptr, ValueType::Int, ValueType::Int, SEARCH_FILES},
    {"PROJECT_ID", nullptr, ValueType::Int, ValueType::Int, SEARCH_FILES},
    {"PROJECT_FOLDER_ID", nullptr, ValueType::Int, ValueType::Int, SEARCH_FILES},
    {"SEQUENCE_NAME", QT_TRANSLATE_NOOP("QObject", "Sequence Name"), ValueType::String, ValueType::String,
        SEARCH_SEQUENCES},
    {"SEQUENCE_ENTRY_NAME", QT_TRANSLATE_NOOP("QObject", "Sequence entry name"), ValueType::String, ValueType::String,
        SEARCH_SEQUENCES},
    {"SEQUENCE_ENTRY_COMMENTS", QT_TRANSLATE_NOOP("QObject", "Sequence comments"), ValueType::String, ValueType::String,
        SEARCH_SEQUENCES},
    {"VIDEO_CODEC", QT_TRANSLATE_NOOP("QObject", "Video Codec"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"FILE_TYPE", QT_TRANSLATE_NOOP("QObject", "File Type"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"VIDEO_CODEC_TYPE", QT_TRANSLATE_NOOP("QObject", "Video Codec Type"), ValueType::String, ValueType::String,
        SEARCH_FILES},
    {"FILE_SIZE", QT_TRANSLATE_NOOP("QObject", "File Size"), ValueType::ULongLong, ValueType::ULongLong, SEARCH_FILES},
    {"FRAME_SIZE", QT_TRANSLATE_NOOP("QObject", "Frame Size"), ValueType::UInt, ValueType::Int, SEARCH_FILES},
    {"FRAME_WIDTH", QT_TRANSLATE_NOOP("QObject", "Frame Width"), ValueType::UInt, ValueType::Int, SEARCH_FILES},
    {"FRAME_HEIGHT", QT_TRANSLATE_NOOP("QObject", "Frame Height"), ValueType::UInt, ValueType::Int, SEARCH_FILES},
    {"FRAME_RATE", QT_TRANSLATE_NOOP("QObject", "Frame Rate"), ValueType::FrameRate, ValueType::String, SEARCH_FILES},
    {"ASPECT_RATIO", QT_TRANSLATE_NOOP("QObject", "Aspect Ratio"), ValueType::Double, ValueType::String, SEARCH_FILES},
    {"STATUS", QT_TRANSLATE_NOOP("QObject", "Status"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"FILE_EXT", QT_TRANSLATE_NOOP("QObject", "File Extension"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"HAS_ASSET_ASSOCIATIONS", QT_TRANSLATE_NOOP("QObject", "Has asset associations"), ValueType::Bool, ValueType::Bool,
        SEARCH_FILES},
    {"IN_A_SEQUENCE", QT_TRANSLATE_NOOP("QObject", "Is in a sequence"), ValueType::Bool, ValueType::Bool, SEARCH_FILES},
    {"IN_A_PROJECT", QT_TRANSLATE_NOOP("QObject", "Is in a project"), ValueType::Bool, ValueType::Bool, SEARCH_FILES},
    {"IS_PLACEHOLDER", QT_TRANSLATE_NOOP("QObject", "Is a placeholder"), ValueType::Bool, ValueType::Bool,
        SEARCH_FILES},
    {"MEDIA_TYPE", QT_TRANSLATE_NOOP("QObject", "Media type"), ValueType::String, ValueType::String, SEARCH_FILES},
    {"AUDIO_SAMPLE_RATE", QT_TRANSLATE_NOOP("QObject", "Audio Sample Rate"), ValueType::UInt, ValueType::Int,
        SEARCH_FILES},
    {"HAS_A_PROXY", QT_TRANSLATE_NOOP("QObject", "Has a proxy"), ValueType::Bool, ValueType::Bool, SEARCH_FILES},
    {"HAS_A_THUMBNAIL", QT_TRANSLATE_NOOP("QObject", "Has a thumbnail"), ValueType::Bool, ValueType::Bool,
        SEARCH_FILES},
    {"SCAN_TYPE", QT_TRANSLATE_NOOP("QObject", "Scan Type"), ValueType::String, ValueType::String, SEARCH_NONE},
    {"SDI_CHANNEL", QT_TRANSLATE_NOOP("QObject", "Channel Name"), ValueType::String, ValueType::String, SEARCH_NONE},
    {"SDI_SOURCE", QT_TRANSLATE_NOOP("QObject", "Source Name"), ValueType::String, ValueType::String, SEARCH_NONE},
    {"SDI_CHANNEL_NUMBER", QT_TRANSLATE_NOOP("QObject", "Channel Number"), ValueType::None, ValueType::String,
        SEARCH_NONE},
    {"SDI_SERVER_NAME", QT_TRANSLATE_NOOP("QObject", "Server Name"), ValueType::None, ValueType::String, SEARCH_NONE},
    {"SDI_SERVER_IP", QT_TRANSLATE_NOOP("QObject", "Server IP"), ValueType::None, ValueType::String, SEARCH_NONE},
    {"AVID_MASTER_MOB_ID", QT_TRANSLATE_NOOP("QObject", "Avid master mob id"), ValueType::String, ValueType::String,
        SEARCH_FILES},
    {"AVID_FILE_MOB_ID", QT_TRANSLATE_NOOP("QObject", "Avid file mob id"), ValueType::String, ValueType::String,
        SEARCH_FILES},
    {"AVID_TAPE_MOB_ID", QT_TRANSLATE_NOOP("QObject", "Avid tape mob id"), ValueType::String, ValueType::String,
        SEARCH_FILES},
    {"SEQUENCE_MARKER_DESCRIPTION", QT_TRANSLATE_NOOP("QObject", "Sequence Marker description"), ValueType::None,
        ValueType::String, SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_RATING", QT_TRANSLATE_NOOP("QObject", "Sequence Marker rating"), ValueType::None, ValueType::Int,
        SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_NAME", QT_TRANSLATE_NOOP("QObject", "Sequence Marker name"), ValueType::None, ValueType::String,
        SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_IN_TIME", QT_TRANSLATE_NOOP("QObject", "Sequence Marker in time"), ValueType::None,
        ValueType::Time, SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_OUT_TIME", QT_TRANSLATE_NOOP("QObject", "Sequence Marker out time"), ValueType::None,
        ValueType::Time, SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_COLOR", QT_TRANSLATE_NOOP("QObject", "Sequence Marker colour"), ValueType::None, ValueType::Color,
        SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_SOURCE", QT_TRANSLATE_NOOP("QObject", "Sequence Marker source"), ValueType::None,
        ValueType::String, SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_SOURCE_METADATA", nullptr, ValueType::None, ValueType::String, SEARCH_NONE},
    {"SEQUENCE_MARKER_APPROVED", QT_TRANSLATE_NOOP("QObject", "Sequence Marker approved"), ValueType::None,
        ValueType::Bool, SEARCH_SEQUENCE_MARKERS},
    {"SEQUENCE_MARKER_COMMENT", QT_TRANSLATE_NOOP("QObject", "Sequence Marker comments"), ValueType::None,
        ValueType::String, SEARCH_SEQUENCE_MARKERS},
    {"LAST_MODIFIED", nullptr, ValueType::None, ValueType::String, SEARCH_NONE},
};
constexpr int fieldCount = int(std::size(fieldRows));
// Checks the number of rows, not their order: LAST_MODIFIED is 90, so 91 rows are required. Two
// swapped rows would still compile and give both fields each other's keys, names and types.
static_assert(fieldCount == LAST_MODIFIED + 1, "one row per field");

// Gives null for a number without a row, such as -1 or 91. A Field can hold these because any int
// may be cast to it, so callers must test the pointer before using it.
const FieldRow *fieldRow(Field field)
{
    const int value = int(field);
    return value >= 0 && value < fieldCount ? &fieldRows[value] : nullptr;
}

// Carries its own match value, unlike the field rows, because match values are single bits up to
// 65536 and cannot serve as table indexes.
struct MatchRow
{
    Match match;
    // The text used for conversion in both directions, through the map from buildMatchMap.
    const char *key;
    // English wording returned by matchAsUserString. It is not marked for translation, unlike the
    // user names of fields and item types.
    const char *phrase;
};

// Row order has no effect on results, since lookups compare the match value and the key map sorts
// itself. A match kind left out here would be unknown to both the key and the phrase conversions.
const MatchRow matchRows[] = {
    {MATCH_NONE, "MATCH_NONE", "no match"},
    {CONTAINS, "CONTAINS", "contains"},
    {EQUAL_TO, "EQUAL_TO", "equals"},
    {BEGINS_WITH, "BEGINS_WITH", "begins with"},
    {ENDS_WITH, "ENDS_WITH", "ends with"},
    {LESS_THAN, "LESS_THAN", "less than"},
    {GREATER_THAN, "GREATER_THAN", "greater than"},
    {IS_NOT_EQUAL_TO, "IS_NOT_EQUAL_TO", "is not equal to"},
    {GREATER_THAN_EQUAL_TO, "GREATER_THAN_EQUAL_TO", "greater than or equal to"},
    {LESS_THAN_EQUAL_TO, "LESS_THAN_EQUAL_TO", "less than or equal to"},
    {CONTAINS_WORD, "CONTAINS_WORD", "contains word"},
    {IS_OLDER_THAN, "IS_OLDER_THAN", "is older than"},
    {IS_NEWER_THAN, "IS_NEWER_THAN", "is newer than"},
    {DOES_NOT_CONTAIN, "DOES_NOT_CONTAIN", "does not contain"},
    {EARLIER_THAN, "EARLIER_THAN", "earlier than"},
    {EARLIER_THAN_EQUAL_TO, "EARLIER_THAN_EQUAL_TO", "earlier than or equal to"},
    {LATER_THAN, "LATER_THAN", "later than"},
    {LATER_THAN_EQUAL_TO, "LATER_THAN_EQUAL_TO", "later than or equal to"},
};

// Compares whole values, so two match bits combined, such as CONTAINS with EQUAL_TO making 3, find
// no row and give null.
const MatchRow *matchRow(Match match)
{
    for (const MatchRow &row : matchRows) {
        if (row.match == match)
            return &row;
    }
    return nullptr;
}

// Like the field rows, found by position, but shifted by one because ITEM_NONE has no row.
struct ItemTypeRow
{
    const char *key;
    const char *userName;
};

// Item types 1 to 7, in value order.
const ItemTypeRow itemTypeRows[] = {
    {"video", QT_TRANSLATE_NOOP("QObject", "Video")},
    {"audio", QT_TRANSLATE_NOOP("QObject", "Audio")},
    {"image_sequence", QT_TRANSLATE_NOOP("QObject", "Image Sequence")},
    {"image", QT_TRANSLATE_NOOP("QObject", "Image")},
    {"file", QT_TRANSLATE_NOOP("QObject", "File")},
    {"sequence", QT_TRANSLATE_NOOP("QObject", "Sequence")},
    {"log_entry", QT_TRANSLATE_NOOP("QObject", "Marker")},
};

const ItemTypeRow *itemTypeRow(ItemType type)
{
    const int value = int(type);
    // The range check comes before the index is used: ITEM_SEQUENCE is 6 and reads index 5, while
    // 0 and 8 give null. A new item type needs a row at the end of the table and this upper bound
    // moved, as well as the bounds of the loops over item types below.
    return value >= ITEM_VIDEO && value <= ITEM_LOG_ENTRY ? &itemTypeRows[value - 1] : nullptr;
}

// Made on first use, so static objects of other files may already convert.
const QMap<Group, QString> &groupMap()
{
    // A local static is initialised once even if several threads arrive together. Handing it out
    // as a const reference also means that lookups neither copy nor detach the map.
    static const QMap<Group, QString> map = buildGroupMap();
    return map;
}
const QMap<Field, QString> &fieldMap()
{
    static const QMap<Field, QString> map = buildFieldMap();
    return map;
}
const QMap<Match, QString> &matchMap()
{
    static const QMap<Match, QString> map = buildMatchMap();
    return map;
}
// Filled before main and only read afterwards, so any thread may look up at once.
[[maybe_unused]] const bool keyTablesFilled = (groupMap(), fieldMap(), matchMap(), true);

// Finds the enumeration value for a key string by scanning, because the map is ordered by value
// and not by text. Callers that warn must look at the text again, since the fallback they pass is
// also the proper result for its own key.
template<typename Enum>
Enum valueOfKey(const QMap<Enum, QString> &map, const QString &text, Enum fallback)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The comparison is exact and case-sensitive: "search_files" or a key with a space around
        // it is not found.
        if (it.value() == text)
            return it.key();
    }
    return fallback;
}

// Turns a row's type into the QVariant type that callers work with. ValueType::None becomes
// Invalid, which fieldType takes as the sign that a field has no value type.
QVariant::Type variantType(ValueType type)
{
    switch (type) {
    case ValueType::None:
        return QVariant::Invalid;
    case ValueType::String:
        return QVariant::String;
    case ValueType::StringList:
        return QVariant::StringList;
    case ValueType::Date:
        return QVariant::Date;
    case ValueType::Time:
        return QVariant::Time;
    case ValueType::DateTime:
        return QVariant::DateTime;
    case ValueType::Int:
        return QVariant::Int;
    case ValueType::UInt:
        return QVariant::UInt;
    case ValueType::ULongLong:
        return QVariant::ULongLong;
    case ValueType::Double:
        return QVariant::Double;
    case ValueType::Bool:
        return QVariant::Bool;
    case ValueType::Color:
        return QVariant::Color;
    case ValueType::Timecode:
        // Custom types have no QVariant::Type constant of their own. Their registered id is cast
        // instead, so callers have to compare it with qMetaTypeId of the same type.
        return QVariant::Type(qMetaTypeId<Media::Timecode>());
    case ValueType::FrameRate:
        return QVariant::Type(qMetaTypeId<Media::FrameRate>());
    }
    // Reached only by a number outside the enumeration; the switch has no default, which lets
    // compilers warn when a new ValueType lacks a case.
    return QVariant::Invalid;
}

} // namespace

// Builds a fresh map on each call, whereas the conversions here read the shared copy from
// groupMap. SEARCH_ALL_FIELDS has an entry of its own: its value 1023 is the sum of the ten single
// groups, 1 to 512.
QMap<Group, QString> buildGroupMap()
{
    return {
        {SEARCH_NONE, QStringLiteral("SEARCH_NONE")},
        {SEARCH_FILES, QStringLiteral("SEARCH_FILES")},
        {SEARCH_CLIPS, QStringLiteral("SEARCH_CLIPS")},
        {SEARCH_LOGS, QStringLiteral("SEARCH_LOGS")},
        {SEARCH_MARKERS, QStringLiteral("SEARCH_MARKERS")},
        {SEARCH_SEQUENCES, QStringLiteral("SEARCH_SEQUENCES")},
        {SEARCH_IMAGES, QStringLiteral("SEARCH_IMAGES")},
        {SEARCH_ASSETS, QStringLiteral("SEARCH_ASSETS")},
        {SEARCH_SUBCLIPS, QStringLiteral("SEARCH_SUBCLIPS")},
        {SEARCH_SEQUENCE_MARKERS, QStringLiteral("SEARCH_SEQUENCE_MARKERS")},
        {SEARCH_INGEST_CHANNEL, QStringLiteral("SEARCH_INGEST_CHANNEL")},
        {SEARCH_ALL_FIELDS, QStringLiteral("SEARCH_ALL_FIELDS")},
    };
}

QMap<Field, QString> buildFieldMap()
{
    QMap<Field, QString> map;
    for (int value = 0; value < fieldCount; ++value) {
        // Fields without a key are left out rather than stored with an empty text. USERNAME, value
        // 9, is such a field, so fieldAsString reports it as unknown and no text converts to it.
        if (fieldRows[value].key)
            map.insert(Field(value), QLatin1String(fieldRows[value].key));
    }
    return map;
}

// The key half of matchRows as a map; the phrases stay in the rows and are read through matchRow.
QMap<Match, QString> buildMatchMap()
{
    QMap<Match, QString> map;
    for (const MatchRow &row : matchRows)
        map.insert(row.match, QLatin1String(row.key));
    return map;
}

// Meant for one group or SEARCH_ALL_FIELDS. A combination such as SEARCH_FILES with SEARCH_LOGS,
// value 5, has no entry and gives the fixed text; groupsAsStringList takes combinations apart.
QString groupAsString(Group group)
{
    const auto it = groupMap().constFind(group);
    // Both calls return the same map object, which is what makes the iterator comparable with this
    // end.
    if (it != groupMap().cend())
        return it.value();
    qCWarning(lcLibrary) << "groupsAsString: unknown Group:" << int(group);
    return QStringLiteral("Unknown Group");
}

Group groupFromString(const QString &text)
{
    const Group group = valueOfKey(groupMap(), text, SEARCH_NONE);
    // SEARCH_NONE can mean that the text was not found or that it really was "SEARCH_NONE". The
    // second test keeps the genuine key from being logged as unknown.
    if (group == SEARCH_NONE && text != groupMap().value(SEARCH_NONE))
        qCWarning(lcLibrary) << "groupFromString: unknown Group:" << text;
    return group;
}

// Splits a combination into its key strings in a fixed order, whatever order the flags were set
// in. SEARCH_NONE gives an empty list, not a list holding its key.
QStringList groupsAsStringList(QFlags<Group> groups)
{
    // Must come before the loop, so that the full value 1023 becomes one text instead of nine
    // separate ones.
    if (int(groups) == int(SEARCH_ALL_FIELDS))
        return {groupMap().value(SEARCH_ALL_FIELDS)};
    // Sequence markers follow logs; the ingest channel is never listed.
    static const Group order[] = {SEARCH_FILES, SEARCH_CLIPS, SEARCH_LOGS, SEARCH_SEQUENCE_MARKERS, SEARCH_MARKERS,
        SEARCH_SEQUENCES, SEARCH_IMAGES, SEARCH_ASSETS, SEARCH_SUBCLIPS};
    QStringList texts;
    for (const Group group : order) {
        if (groups.testFlag(group))
            texts << groupMap().value(group);
    }
    return texts;
}

// Combines the texts with OR, so order and duplicates do not matter and "SEARCH_ALL_FIELDS" sets
// all ten bits. A text that is not a key adds 0 and, unlike in groupFromString, is dropped without
// a warning.
QFlags<Group> groupsFromStringList(const QStringList &texts)
{
    QFlags<Group> groups;
    for (const QString &text : texts)
        groups |= valueOfKey(groupMap(), text, SEARCH_NONE);
    return groups;
}

// Short text for display, not for reading back: groups 257 give "files, sequence_markers", 1023
// gives "all_fields" and no group gives an empty string.
QString groupSummary(QFlags<Group> groups)
{
    QStringList texts = groupsAsStringList(groups);
    // The loop changes the local list in place. Lowering the case has to come first, because
    // remove is case-sensitive and looks for the lower-case prefix.
    for (QString &text : texts)
        text = text.toLower().remove(QStringLiteral("search_"));
    return texts.join(QStringLiteral(", "));
}

// Needs a field with a key. The fixed text returned otherwise is itself no key, so fieldFromString
// turns it into NO_FIELD.
QString fieldAsString(Field field)
{
    const auto it = fieldMap().constFind(field);
    if (it != fieldMap().cend())
        return it.value();
    qCWarning(lcLibrary) << "fieldsString: unknown Field:" << int(field);
    return QStringLiteral("Unknown Field");
}

// With warn false, an unknown text gives NO_FIELD silently, which suits callers that expect texts
// that may not be fixed fields. The result alone does not tell such a text from the key
// "NO_FIELD".
Field fieldFromString(const QString &text, bool warn)
{
    const Field field = valueOfKey(fieldMap(), text, NO_FIELD);
    if (warn && field == NO_FIELD && text != fieldMap().value(NO_FIELD))
        qCWarning(lcLibrary) << "fieldFromString: unknown Field:" << text;
    return field;
}

QString fieldAsUserName(Field field)
{
    const FieldRow *row = fieldRow(field);
    // The context "QObject" has to equal the one in the QT_TRANSLATE_NOOP marks of the table, or
    // translations are not found. Translation happens on each call, so the result follows the
    // translators installed at that moment.
    if (row && row->userName)
        return QCoreApplication::translate("QObject", row->userName);
    qCWarning(lcLibrary) << "Search::fieldAsUserName: unhandled for" << fieldAsString(field);
    // Also reached for fields that have a row but no user name, such as MIMETYPE and CLIP_ID;
    // callers must expect an empty name.
    return QString();
}

// The type of the field's own value, as opposed to the type a search field holds: CREATED gives
// DateTime here, but Date from fillInDefaultBaseTypeAndGroupForField.
QVariant::Type fieldType(Field field)
{
    const FieldRow *row = fieldRow(field);
    // The pointer is tested first, so a number without a row never reaches row->type. Beyond
    // AVID_TAPE_MOB_ID, that is from 80 up, the result is Invalid whatever the row says; a type
    // entered there has no effect until this bound moves.
    const QVariant::Type type = row && field <= AVID_TAPE_MOB_ID ? variantType(row->type) : QVariant::Invalid;
    if (type == QVariant::Invalid)
        qCWarning(lcLibrary) << "Search::fieldType: no value type for" << fieldAsString(field);
    return type;
}

void fillInDefaultBaseTypeAndGroupForField(Field field, Group &group, QVariant::Type &type)
{
    // Set before the range check, so that the caller gets a defined type on the early return too.
    type = QVariant::String;
    // NO_FIELD and LAST_MODIFIED name no searchable field.
    if (field < FILENAME || field > SEQUENCE_MARKER_COMMENT)
        return;
    // The check above limits the value to 1 to 89, which keeps the index inside the table without
    // going through fieldRow. CAPTURED, for example, gives type Date and group SEARCH_FILES.
    const FieldRow &row = fieldRows[int(field)];
    type = variantType(row.baseType);
    // SEARCH_NONE in a row means no preference and must not overwrite the caller's group.
    // SCAN_TYPE, for example, sets the type to String and leaves the group alone.
    if (row.defaultGroup != SEARCH_NONE)
        group = row.defaultGroup;
}

// Depends on the log fields being numbered without gaps, 30 to 38. The range includes
// LOG_SOURCE_METADATA, which allRangedMarkerFields leaves out.
bool isLogEntryField(Field field)
{
    return field >= LOG_COMMENT && field <= LOG_APPROVED;
}

// Covers 40 to 42, the same three fields as allOldMarkerFields. MARKER_COMMENT, 39, lies between
// the two ranges and belongs to neither.
bool isCaptureMarkerField(Field field)
{
    return field >= OLD_MARKER_COMMENT && field <= OLD_MARKER_TIME;
}

QList<Field> userFields()
{
    return {CLIPNAME, PROJECT, SCENE, TAKE, TAPE, COMMENTS, CAPTURED};
}

// A hand-picked list in its own order, not the whole enumeration: date fields such as CREATED and
// CAPTURED, archive, sequence and marker fields are absent. A row added to the table does not
// appear here by itself.
QList<Field> allFields()
{
    return {FILENAME, DIR, CLIPNAME, PROJECT, SCENE, TAKE, MEDIA_SPACES_NAMES, TAPE, COMMENTS, CLIP_START_TIME,
        CLIP_END_TIME, CLIP_DURATION, VIDEO_CODEC, FILE_TYPE, VIDEO_CODEC_TYPE, FILE_SIZE, FRAME_SIZE, FRAME_WIDTH,
        FRAME_HEIGHT, FRAME_RATE, ASPECT_RATIO, STATUS, FILE_EXT, HAS_ASSET_ASSOCIATIONS, IN_A_SEQUENCE, MEDIA_TYPE,
        AUDIO_SAMPLE_RATE, HAS_A_PROXY, HAS_A_THUMBNAIL, IS_PLACEHOLDER, SCAN_TYPE, AVID_MASTER_MOB_ID,
        AVID_FILE_MOB_ID, AVID_TAPE_MOB_ID};
}

// Log fields that have a user name; LOG_SOURCE_METADATA has none and is not listed, though
// isLogEntryField accepts it.
QList<Field> allRangedMarkerFields()
{
    return {LOG_COMMENT, LOG_RATING, LOG_NAME, LOG_IN_TIME, LOG_OUT_TIME, LOG_COLOR, LOG_SOURCE, LOG_APPROVED};
}

QList<Field> allOldMarkerFields()
{
    return {OLD_MARKER_COMMENT, OLD_MARKER_COLOR, OLD_MARKER_TIME};
}

// Leaves out SDI_CHANNEL_NUMBER, SDI_SERVER_NAME and SDI_SERVER_IP, for which fieldType has no
// value type.
QList<Field> allSDIFields()
{
    return {SDI_CHANNEL, SDI_SOURCE};
}

// Gives the key for storage and exchange, whereas matchAsUserString gives the phrase for people.
// Only the key can be read back by matchFromString.
QString matchAsString(Match match)
{
    const auto it = matchMap().constFind(match);
    if (it != matchMap().cend())
        return it.value();
    qCWarning(lcLibrary) << "matchAsString: unknown Match:" << int(match);
    return QStringLiteral("Unknown Match");
}

QString matchAsUserString(Match match)
{
    // The phrase is returned as it stands in the row, in English whatever translators are
    // installed.
    if (const MatchRow *row = matchRow(match))
        return QLatin1String(row->phrase);
    qCWarning(lcLibrary) << "matchAsUserString: unknown Match:" << int(match);
    return QStringLiteral("Unknown Match");
}

Match matchFromString(const QString &text)
{
    const Match match = valueOfKey(matchMap(), text, MATCH_NONE);
    // As for groups, the key "MATCH_NONE" is a valid text and passes without a warning.
    if (match == MATCH_NONE && text != matchMap().value(MATCH_NONE))
        qCWarning(lcLibrary) << "matchFromString: unknown Match:" << text;
    return match;
}

QStringList matchListAsStringList(const QList<Match> &matches)
{
    QStringList texts;
    texts.reserve(matches.size());
    for (const Match match : matches)
        texts << matchAsString(match);
    return texts;
}

// Gives one match for each text, so positions stay aligned with the input. An unknown text becomes
// MATCH_NONE in its place, with a warning, and is not skipped.
QList<Match> matchListFromStringList(const QStringList &texts)
{
    QList<Match> matches;
    matches.reserve(texts.size());
    for (const QString &text : texts)
        matches << matchFromString(text);
    return matches;
}

QString ruleAsString(Rule rule)
{
    // Covers both named rules and returns from each, so the lines after it are reached only by
    // other numbers, for example a 2 cast to Rule.
    switch (rule) {
    case MATCH_ALL:
        return QStringLiteral("MATCH_ALL");
    case MATCH_ANY:
        return QStringLiteral("MATCH_ANY");
    }
    qCWarning(lcLibrary) << "ruleAsString: unknown Rule:" << int(rule);
    return QStringLiteral("Unknown Rule");
}

Rule ruleFromString(const QString &text)
{
    if (text == QLatin1String("MATCH_ALL"))
        return MATCH_ALL;
    if (text == QLatin1String("MATCH_ANY"))
        return MATCH_ANY;
    qCWarning(lcLibrary) << "ruleFromString: unknown rule:" << text;
    // An unknown or empty text falls back to the stricter rule, where all conditions must hold.
    // Only the warning tells this from a real "MATCH_ALL".
    return MATCH_ALL;
}

// Returns the key, not the display name: ITEM_LOG_ENTRY gives "log_entry" here and a translation
// of "Marker" from itemTypeAsUserString. ITEM_NONE has no row and ends in the warning and
// "unknown".
QString itemTypeAsString(ItemType type)
{
    if (const ItemTypeRow *row = itemTypeRow(type))
        return QLatin1String(row->key);
    qCWarning(lcLibrary) << "itemTypeAsString: unknown ItemType:" << int(type);
    return QStringLiteral("unknown");
}

ItemType itemTypeFromString(const QString &text)
{
    // Runs over the enumeration values and subtracts 1 for the row, the same shift as in
    // itemTypeRow: "image" is found at index 3 and gives value 4.
    for (int value = ITEM_VIDEO; value <= ITEM_LOG_ENTRY; ++value) {
        if (text == QLatin1String(itemTypeRows[value - 1].key))
            return ItemType(value);
    }
    qCWarning(lcLibrary) << "itemTypeFromString: unknown ItemType:" << text;
    // There is no key for ITEM_NONE, so any text that gives it, the "unknown" of itemTypeAsString
    // included, is logged first.
    return ITEM_NONE;
}

QString itemTypeAsUserString(ItemType type)
{
    if (const ItemTypeRow *row = itemTypeRow(type))
        return QCoreApplication::translate("QObject", row->userName);
    qCWarning(lcLibrary) << "itemTypeAsUserString: unknown ItemType:" << int(type);
    // The fallback is translated as well, in the same context as the names, because this text is
    // meant for display.
    return QCoreApplication::translate("QObject", "Unknown");
}

// Counts through the values, so it relies on the item types being numbered without gaps. ITEM_NONE
// is not included.
QList<ItemType> allItemTypes()
{
    QList<ItemType> types;
    for (int value = ITEM_VIDEO; value <= ITEM_LOG_ENTRY; ++value)
        types << ItemType(value);
    return types;
}

// The keys in enumeration order, from "video" to "log_entry".
QStringList allItemTypeStrings()
{
    return itemTypesAsStringList(allItemTypes());
}

// Keeps order, duplicates and length: a type without a row yields "unknown" at its position.
QStringList itemTypesAsStringList(QList<ItemType> types)
{
    QStringList texts;
    for (const ItemType type : types)
        texts << itemTypeAsString(type);
    return texts;
}

// The display counterpart of itemTypesAsStringList. The texts depend on the current translation,
// so they cannot be relied on to convert back with itemTypeFromString.
QStringList itemTypesAsUserStringList(QList<ItemType> types)
{
    QStringList texts;
    for (const ItemType type : types)
        texts << itemTypeAsUserString(type);
    return texts;
}

} // namespace Search
