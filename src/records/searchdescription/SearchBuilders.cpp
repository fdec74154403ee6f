/*
 * Builds search trees from typed text or a project folder, limits existing trees to media spaces
 * and splits joined keywords into separate filters. Quick-search text loses its tags first, then
 * the parser cuts the rest into tokens, and each usable token becomes a child node. The
 * adaptSearch overloads all end in the one taking a Filter, which leaves a tree alone once it
 * names a media space. The parseForKeywords overloads work downwards from description to node to
 * filter and build a new tree instead of editing the one they read.
 */
#include "records/searchdescription/SearchBuilders.h"

#include "LibraryLogging.h"

#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/searchdescription/SearchTextParsing.h"

#include <QStringList>

namespace Search {

namespace {

// The tags in the order they are tested; the last one present decides.
struct QuickSearchTag
{
    const char *tag;
    Group groups;
    // These four flags choose the blocks of fields buildQuickSearch looks in. A row replaces all
    // four, so tags do not add up.
    bool comments;
    bool sequences;
    bool clips;
    bool logs;
};

// Row order matters, not the order of typing: "#images #clip" ends with the "#images" row.
// "#subclip" does not contain "#clip", since the "#" must stand directly before the word, so the
// two do not clash.
constexpr QuickSearchTag quickSearchTags[] = {
    {"#marker", SEARCH_MARKERS, false, false, false, false},
    {"#clip", SEARCH_CLIPS, true, false, true, false},
    {"#subclip", SEARCH_LOGS, false, false, false, true},
    {"#sequences", SEARCH_SEQUENCES, true, true, false, false},
    {"#images", SEARCH_IMAGES, true, false, true, false},
};

// Quick search compares text, so template fields of other types are left out.
QList<SearchField> templateTextFields(const Qorm::CustomMetaDataConfigurationData &metadataTemplate,
    Qorm::CustomMetaDataFieldData::Extends extends, Group group)
{
    QList<SearchField> fields;
    for (const Qorm::CustomMetaDataFieldData &field : metadataTemplate.fieldsThatExtend(extends)) {
        if (field.type() == QVariant::String)
            fields.append(SearchField(group, field.key(), field.type()));
    }
    return fields;
}

// Searches the node and everything below it, stopping at the first filter on a space's name, UUID
// or id.
bool namesMediaSpaces(const SearchNode &node)
{
    for (const Filter &filter : node.filters) {
        const Field field = filter.field().fixedField;
        if (field == MEDIA_SPACES_NAMES || field == MEDIA_SPACES_UUIDS || field == MEDIA_SPACES_IDS)
            return true;
    }
    for (const SearchNode &child : node.children) {
        if (namesMediaSpaces(child))
            return true;
    }
    return false;
}

} // namespace

Description buildQuickSearch(const QString &text, const Qorm::CustomMetaDataConfigurationData &metadataTemplate)
{
    QString remaining = text;
    QFlags<Group> groups = SEARCH_ALL_FIELDS;
    bool comments = true;
    bool sequences = true;
    bool clips = true;
    bool logs = true;
    for (const QuickSearchTag &tag : quickSearchTags) {
        const QString name = QString::fromLatin1(tag.tag);
        if (!remaining.contains(name, Qt::CaseSensitive))
            continue;
        // Every occurrence goes, as a plain substring: "#clips beach" becomes "s beach", and the
        // "s" is then searched for as a word.
        remaining.remove(name, Qt::CaseSensitive);
        groups = tag.groups;
        comments = tag.comments;
        sequences = tag.sequences;
        clips = tag.clips;
        logs = tag.logs;
    }

    const ParsedSearchText parsed = parseQuickSearchText(remaining);
    qCDebug(lcLibrary) << parsed.tokens << ruleAsString(parsed.rule);

    Description description;
    description.groups = groups;
    description.search.rule = parsed.rule;

    QList<SearchField> fields;
    if (comments) {
        fields.append(SearchField(COMMENTS));
        fields += templateTextFields(metadataTemplate, Qorm::CustomMetaDataFieldData::Assets, SEARCH_ASSETS);
    }
    if (sequences) {
        for (Field field : {SEQUENCE_NAME, SEQUENCE_ENTRY_NAME, SEQUENCE_ENTRY_COMMENTS})
            fields.append(SearchField(field));
    }
    if (clips) {
        for (Field field : {FILENAME, DIR, CLIPNAME, PROJECT, TAPE, SCENE, TAKE})
            fields.append(SearchField(field));
    }
    if (logs) {
        fields.append(SearchField(LOG_COMMENT));
        fields.append(SearchField(LOG_NAME));
        fields += templateTextFields(metadataTemplate, Qorm::CustomMetaDataFieldData::Logs, SEARCH_LOGS);
    }

    // With the tokens "red" and "car" this makes two children joined by the parsed rule. Each
    // child asks whether its own token occurs in at least one of the fields, so the two words may
    // be found in different fields.
    for (const QString &token : parsed.tokens) {
        const Wildcard wildcard(token, CONTAINS);
        // A lone quote, star or "=" leaves nothing to look for and would match everything.
        if (wildcard.text.isEmpty())
            continue;
        SearchNode node;
        node.rule = MATCH_ANY;
        for (const SearchField &field : fields)
            node.filters.append(Filter(field, wildcard.match, wildcard.text));
        description.search.children.append(node);
    }
    return description;
}

// Both filters sit on the root itself, so adaptSearch later wraps this tree whole.
Description buildProjectFolderSearch(int projectID, int folderID)
{
    Description description;
    description.search.filters.append(Filter(PROJECT_ID, EQUAL_TO, projectID));
    description.search.filters.append(Filter(PROJECT_FOLDER_ID, EQUAL_TO, folderID));
    return description;
}

// Turns false once a media-space filter has been added, which makes a second adaptSearch a no-op.
bool Description::needsMediaSpaceAdapt() const
{
    return !namesMediaSpaces(search);
}

// The restriction must hold together with the user's own rule, so it gets a MATCH_ALL root of its
// own; added to a MATCH_ANY search directly, it would let in everything in the space. Two word
// nodes under rule R become ALL[R[w1, w2], ANY[filter]], while a single word node becomes ALL[w1,
// ANY[filter]].
void Description::adaptSearch(const Filter &filter)
{
    if (!needsMediaSpaceAdapt())
        return;
    SearchNode root;
    root.rule = MATCH_ALL;
    // A lone leaf child stands for the root only while the root adds no filters of its own;
    // otherwise dropping them would widen the search.
    if (search.filters.isEmpty() && search.children.size() == 1 && search.children.first().isLeaf())
        root.children.append(search.children.first());
    else
        root.children.append(search);
    SearchNode mediaSpaces;
    mediaSpaces.rule = MATCH_ANY;
    mediaSpaces.filters.append(filter);
    root.children.append(mediaSpaces);
    search = root;
}

void Description::adaptSearch(const QString &mediaSpaceName)
{
    adaptSearch(Filter(MEDIA_SPACES_NAMES, EQUAL_TO, mediaSpaceName));
}

void Description::adaptSearch(const QStringList &mediaSpaceUUIDs)
{
    adaptSearch(Filter(MEDIA_SPACES_UUIDS, EQUAL_TO, mediaSpaceUUIDs));
}

// The early test only spares the conversion; the Filter overload tests again. QUuid's toString
// puts braces round the text, the same form buildMediaSpaceSearch uses.
void Description::adaptSearch(const QList<QUuid> &mediaSpaceUUIDs)
{
    if (!needsMediaSpaceAdapt())
        return;
    QStringList texts;
    texts.reserve(mediaSpaceUUIDs.size());
    for (const QUuid &uuid : mediaSpaceUUIDs)
        texts.append(uuid.toString());
    adaptSearch(texts);
}

void Description::adaptSearch(const QList<int> &mediaSpaceIDs)
{
    QVariantList ids;
    ids.reserve(mediaSpaceIDs.size());
    for (int id : mediaSpaceIDs)
        ids.append(id);
    // The value is a list even for one id: [7] goes with EQUAL_TO, [7, 9] with CONTAINS. An empty
    // list also takes CONTAINS.
    adaptSearch(Filter(MEDIA_SPACES_IDS, mediaSpaceIDs.size() == 1 ? EQUAL_TO : CONTAINS, ids));
}

void parseForKeywords(SearchNode &node, const Filter &filter)
{
    const QVariant search = filter.search();
    if (filter.match() == EQUAL_TO && search.userType() == QMetaType::QString) {
        const ParsedSearchText parsed = parseSearchTextForKeywords(search.toString().trimmed());
        // Text such as "red AND blue" yields two tokens and becomes a child node with one filter
        // for each, every one a copy that keeps the field and match. With fewer than two tokens
        // the filter is kept as it came, its surrounding spaces included.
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

// The result is built apart and assigned last, so out may be the same node as in.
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
    // A node with filters is treated as a leaf, so expanding a mixed result again would drop its
    // keyword nodes. Wrapping both halves avoids that, and repeating the rule keeps the meaning:
    // ANY of a, b and the node k becomes ANY[ANY[a, b], ANY[k]].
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
    out = result;
}

Description parseForKeywords(const Description &description)
{
    Description expanded = description;
    parseForKeywords(expanded.search, description.search);
    return expanded;
}

} // namespace Search
