/*
 * Keeps a metadata configuration with its access lists, fields, field layout and optional
 * settings, and tracks which parts have changed. Setters and the JSON reader mark dirty flags, and
 * toJSON uses them to write either everything or mainly the changed parts. Each optional setting
 * has three states: present, cleared since the last store, or untouched. mergeSettings turns these
 * into a value, an explicit cleared form, or whatever the base document already holds. A setting
 * therefore has to be marked through markSetting, or clearing it would go unnoticed.
 */
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "LibraryLogging.h"

#include "records/metadata/JsonElements.h"
#include "util/core/BitArrays.h"
#include "util/uuid/Uuid.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace Qorm {

namespace {

// Shared by mergeSettings and settingsFromJSON, so the writer and the reader of a setting use the
// same key.
const QString codecsKey = QStringLiteral("codecs");
const QString spacesKey = QStringLiteral("spaces");
const QString audioChannelsKey = QStringLiteral("audio_channels");
const QString sortOrderKey = QStringLiteral("sort_order");
const QString displayAspectRatioKey = QStringLiteral("display_aspect_ratio");
const QString clipNameFormatKey = QStringLiteral("clip_name_format");
const QString requiredFieldsKey = QStringLiteral("required_fields");

// No recorder has more channels; a larger number from the server would only grow the bit
// array (2000000000 would take a quarter of a gigabyte).
constexpr int maxAudioChannel = 256;

// Removes the channel numbers that are too large and hands the rest on as text: "1 2 300" becomes
// "1 2", while 256 itself is kept.
QBitArray audioChannelsFromText(const QString &text)
{
    QStringList kept;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Parsing into 64 bits lets a number such as 5000000000, too large for 32 bits, still be
        // recognised and dropped. Parts that do not parse are kept and left to
        // bitArrayFromSupportString.
        const qlonglong number = part.toLongLong(&ok, 10);
        if (ok && number > maxAudioChannel) {
            qCWarning(lcLibrary) << "CustomMetaDataConfigurationData: audio channel above" << maxAudioChannel
                                 << "ignored:" << part;
            continue;
        }
        kept << part;
    }
    return bitArrayFromSupportString(kept.join(QLatin1Char(' ')));
}

QVariantList textList(const QStringList &list)
{
    QVariantList result;
    for (const QString &text : list)
        result << text;
    return result;
}

} // namespace

CustomMetaDataConfigurationData::~CustomMetaDataConfigurationData() = default;

// The fields carry the ID of their configuration, so a new ID has to reach each of them; setFields
// does the same for fields that arrive later. No flag is marked, because toJSON writes the ID
// regardless of flags.
void CustomMetaDataConfigurationData::setConfigurationID(int id)
{
    m_id = id;
    for (CustomMetaDataFieldData &field : m_fields)
        field.setConfigurationID(id);
}

// An empty name is refused with false and the old one stays. Setting the name already held
// succeeds but marks nothing.
bool CustomMetaDataConfigurationData::setName(const QString &name)
{
    if (name.isEmpty())
        return false;
    if (name != m_name) {
        m_name = name;
        markDirty(Name);
    }
    return true;
}

// The flag is marked only on a real change, so setting the same value again adds nothing to a
// dirty-only write. The two setters below work the same way.
void CustomMetaDataConfigurationData::setDefault(bool isDefault)
{
    if (isDefault != m_default) {
        m_default = isDefault;
        markDirty(Default);
    }
}

void CustomMetaDataConfigurationData::setEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        markDirty(Enabled);
    }
}

void CustomMetaDataConfigurationData::setPublic(bool isPublic)
{
    if (isPublic != m_public) {
        m_public = isPublic;
        markDirty(Public);
    }
}

// Sorting before the comparison makes the order given irrelevant: with "a", "b" stored, passing
// "b", "a" changes nothing. Duplicates are kept and count as a difference. Lists read by fromJSON
// are stored in the order received, so setting the same names afterwards can still mark a change.
void CustomMetaDataConfigurationData::setSortedList(QStringList &member, const QStringList &list, int field)
{
    QStringList sorted = list;
    std::sort(sorted.begin(), sorted.end());
    if (sorted == member)
        return;
    member = sorted;
    markDirty(field);
}

void CustomMetaDataConfigurationData::setMembers(const QStringList &members)
{
    setSortedList(m_members, members, Members);
}

void CustomMetaDataConfigurationData::setInheritedMembers(const QStringList &members)
{
    setSortedList(m_inheritedMembers, members, InheritedMembers);
}

void CustomMetaDataConfigurationData::setUserGroups(const QStringList &groups)
{
    setSortedList(m_userGroups, groups, UserGroups);
}

// A public configuration is open to everyone, whatever the lists say. Otherwise only the direct
// members are searched, not the inherited ones.
bool CustomMetaDataConfigurationData::isAvailableToUser(const QString &user) const
{
    return m_public || m_members.contains(user);
}

bool CustomMetaDataConfigurationData::isAvailableToUserGroup(const QString &group) const
{
    return m_public || m_userGroups.contains(group);
}

// Takes over the list without comparing it to the old one, so Fields is marked even when nothing
// differs.
void CustomMetaDataConfigurationData::setFields(QList<CustomMetaDataFieldData> fields)
{
    m_fields = std::move(fields);
    for (CustomMetaDataFieldData &field : m_fields)
        field.setConfigurationID(m_id);
    markDirty(Fields);
}

// Orders by name as the user's locale sorts. Fields with equal names may end up in either order,
// and no flag is marked, so a dirty-only write does not carry the new order by itself.
void CustomMetaDataConfigurationData::sortFields()
{
    std::sort(m_fields.begin(), m_fields.end(), [](const CustomMetaDataFieldData &a, const CustomMetaDataFieldData &b) {
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    });
}

// Gives the fields usable cells: group by group, positions are limited to the size of the group,
// then the fields without a group are packed into rows. A field whose positive group ID matches no
// known group is left alone. No flag is marked, so a caller that wants the new positions in a
// dirty-only write has to see to that.
void CustomMetaDataConfigurationData::validateUIGroups()
{
    QList<int> groupIDs;
    QMap<int, int> positionOf;
    for (int i = 0; i < m_uiGrouping.size(); ++i) {
        groupIDs << m_uiGrouping.at(i).id();
        positionOf[m_uiGrouping.at(i).id()] = i;
    }
    groupIDs << -1;

    for (const int groupID : groupIDs) {
        // Each copy keeps its index in m_fields, so it can be sorted by position here and written
        // back without changing the order of m_fields.
        QList<QPair<int, CustomMetaDataFieldData>> collected;
        for (int i = 0; i < m_fields.size(); ++i) {
            const int uiGroup = m_fields.at(i).uiGroup();
            if (uiGroup == groupID || (groupID == -1 && uiGroup < 1))
                collected << qMakePair(i, m_fields.at(i));
        }
        if (collected.isEmpty())
            continue;
        // Packing compares each field with the one before it, so it depends on this order.
        // Limiting to a group's size treats each field on its own and does not.
        std::sort(collected.begin(), collected.end(),
            [](const auto &a, const auto &b) { return customFieldSortLessThanByUIOrder(a.second, b.second); });

        if (groupID == -1) {
            // Pack the fields of no group: a new row wherever the stored row changes.
            int currentRow = -1;
            // Starting at -1 makes the first field open row 0, since no stored row is negative
            // after the limit below. Stored cells (0,0), (0,3), (1,2) become (0,0), (0,1), (1,0).
            int previousColumn = -1;
            for (auto &entry : collected) {
                const int row = std::max(entry.second.uiGroupRow(), 0);
                const int column = std::max(entry.second.uiGroupColumn(), 0);
                int newColumn = 0;
                // The sum is 0 after the first field only when the previous field was put at (0,0)
                // and this one is stored there too, as with fields never placed. Such a field
                // opens a new row instead of sitting beside the other: three fields stored at
                // (0,0) end up in rows 0, 1 and 2.
                if (previousColumn + currentRow + row + column == 0 || row != currentRow)
                    ++currentRow;
                else
                    newColumn = previousColumn + 1;
                entry.second.setUIGroupRow(currentRow);
                entry.second.setUIGroupColumn(newColumn);
                previousColumn = newColumn;
            }
        } else {
            const CustomMetaDataUIGroupData &group = m_uiGrouping.at(positionOf.value(groupID));
            const int rows = group.rowSpan();
            const int columns = group.columnSpan();
            for (auto &entry : collected) {
                const int row = std::max(entry.second.uiGroupRow(), 0);
                const int column = std::max(entry.second.uiGroupColumn(), 0);
                // A position past the end moves to the last row: with 2 rows, stored row 5 becomes
                // 1. The outer max keeps a group with no rows at row 0 instead of -1. Columns
                // follow the same rule, and several fields may land in one cell.
                entry.second.setUIGroupRow(row < rows ? row : std::max(rows - 1, 0));
                entry.second.setUIGroupColumn(column < columns ? column : std::max(columns - 1, 0));
            }
        }
        // The setters above changed copies only; this puts them back at their own index.
        for (const auto &entry : collected)
            m_fields[entry.first] = entry.second;
    }
}

// Returns copies in the order of m_fields; changing them does not change the configuration.
QList<CustomMetaDataFieldData> CustomMetaDataConfigurationData::fieldsThatExtend(
    CustomMetaDataFieldData::Extends extends) const
{
    QList<CustomMetaDataFieldData> result;
    for (const CustomMetaDataFieldData &field : m_fields) {
        if (field.extends() == extends)
            result << field;
    }
    return result;
}

QStringList CustomMetaDataConfigurationData::customFieldKeys(CustomMetaDataFieldData::Extends extends) const
{
    QStringList keys;
    for (const CustomMetaDataFieldData &field : fieldsThatExtend(extends))
        keys << field.key();
    return keys;
}

// Both flags are needed: Settings makes a dirty-only toJSON write the settings at all, and the
// setting's own flag lets mergeSettings tell a cleared value from an untouched one.
void CustomMetaDataConfigurationData::markSetting(int field)
{
    markDirty(Settings);
    markDirty(field);
}

// An empty list means cleared, not a present empty value. The setting is marked without a
// comparison, so setting the same codecs again still counts as a change; the setters below do the
// same, except setRequiredFields.
void CustomMetaDataConfigurationData::setCodecs(const QList<Ingest::Codec> &codecs)
{
    markSetting(Codecs);
    codecs.isEmpty() ? m_codecs.clear() : m_codecs.set(codecs);
}

void CustomMetaDataConfigurationData::setSpaces(const QMap<QUuid, QString> &spaces)
{
    markSetting(Spaces);
    spaces.isEmpty() ? m_spaces.clear() : m_spaces.set(spaces);
}

void CustomMetaDataConfigurationData::setAudioChannels(const QBitArray &channels)
{
    markSetting(AudioChannels);
    // The size decides, not the bits: an array of 8 channels that are all off is kept as a value.
    channels.size() == 0 ? m_audioChannels.clear() : m_audioChannels.set(channels);
}

void CustomMetaDataConfigurationData::setSortOrder(const Search::SortDescription &sort)
{
    markSetting(SortOrder);
    sort.isValid() ? m_sortOrder.set(sort) : m_sortOrder.clear();
}

void CustomMetaDataConfigurationData::setDisplayAspectRatio(const Media::AspectRatio &ratio)
{
    markSetting(DisplayAspectRatio);
    ratio.isValid() ? m_displayAspectRatio.set(ratio) : m_displayAspectRatio.clear();
}

void CustomMetaDataConfigurationData::setClipNameFormat(const StringTokenList &format)
{
    markSetting(ClipNameFormat);
    format.isEmpty() ? m_clipNameFormat.clear() : m_clipNameFormat.set(format);
}

void CustomMetaDataConfigurationData::setRequiredFields(const QList<Search::Field> &fields)
{
    // Unlike the other settings this one is a plain list whose emptiness stands for absent, and an
    // equal list is ignored without marking anything.
    if (fields == m_requiredFields)
        return;
    markSetting(RequiredFields);
    m_requiredFields = fields;
}

QVariant CustomMetaDataConfigurationData::settingsToJSON() const
{
    // With an empty base, only settings that are present or were cleared appear in the result.
    return mergeSettings(QVariantMap());
}

// Lays the settings over an existing document, whose other keys survive. If the base holds codecs
// and they were cleared here, the result has an empty list; if they were never touched, the base's
// codecs stay.
QVariant CustomMetaDataConfigurationData::mergeSettings(const QVariant &base) const
{
    QVariantMap map = base.toMap();
    // Present: its value; cleared since the last store: the cleared form; else the base's.
    const auto lay = [&](const QString &key, bool present, int field, const auto &value, const QVariant &cleared) {
        // The value comes as a function so that it is read only when present. Presence is tested
        // before the flag, so a setting that is held is written even if it did not change itself.
        if (present)
            map.insert(key, value());
        else if (isDirty(field))
            map.insert(key, cleared);
    };
    // Each setting has its own cleared form: an empty list or map for collections, null for single
    // values.
    lay(
        codecsKey, m_codecs.isPresent(), Codecs,
        [&] {
            QVariantList list;
            for (const Ingest::Codec &codec : m_codecs.value())
                list << codec.toJSON();
            return QVariant(list);
        },
        QVariantList());
    lay(
        spacesKey, m_spaces.isPresent(), Spaces,
        [&] {
            QVariantMap spaces;
            for (auto it = m_spaces.value().cbegin(); it != m_spaces.value().cend(); ++it)
                spaces.insert(uuidToStrippedString(it.key()), it.value());
            return QVariant(spaces);
        },
        QVariantMap());
    lay(
        audioChannelsKey, m_audioChannels.isPresent(), AudioChannels,
        [&] { return QVariant(bitArrayAsSupportString(m_audioChannels.value())); }, nullValue());
    lay(
        sortOrderKey, m_sortOrder.isPresent(), SortOrder, [&] { return m_sortOrder.value().toJSON(); }, nullValue());
    lay(
        displayAspectRatioKey, m_displayAspectRatio.isPresent(), DisplayAspectRatio,
        [&] { return QVariant(m_displayAspectRatio.value().toString()); }, nullValue());
    lay(
        clipNameFormatKey, m_clipNameFormat.isPresent(), ClipNameFormat,
        [&] { return m_clipNameFormat.value().toJSON(); }, nullValue());
    // There is no separate presence state for this list, so having entries stands in for it.
    lay(
        requiredFieldsKey, !m_requiredFields.isEmpty(), RequiredFields,
        [&] {
            QVariantList list;
            for (const Search::Field field : m_requiredFields)
                list << Search::fieldAsString(field);
            return QVariant(list);
        },
        QVariantList());
    return map;
}

// Replaces all settings. Those without a key in the map end up absent and are not marked here, so
// mergeSettings leaves the base's value for them unless they were already dirty. A key with an
// empty or unusable value is marked, which makes it count as cleared.
bool CustomMetaDataConfigurationData::settingsFromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_codecs.clear();
    m_spaces.clear();
    m_audioChannels.clear();
    m_sortOrder.clear();
    m_displayAspectRatio.clear();
    m_clipNameFormat.clear();
    m_requiredFields.clear();

    if (map.contains(codecsKey)) {
        markSetting(Codecs);
        QList<Ingest::Codec> codecs;
        for (const QVariant &element : map.value(codecsKey).toList()) {
            Ingest::Codec codec;
            if (codec.fromJSON(element))
                codecs << codec;
        }
        // The test looks at the list received, not at what could be read: an empty list means
        // cleared, but a list whose entries were all refused becomes a present, empty value.
        if (!map.value(codecsKey).toList().isEmpty())
            m_codecs.set(codecs);
    }
    if (map.contains(spacesKey)) {
        markSetting(Spaces);
        const QVariantMap spaces = map.value(spacesKey).toMap();
        if (!spaces.isEmpty()) {
            QMap<QUuid, QString> read;
            for (auto it = spaces.cbegin(); it != spaces.cend(); ++it) {
                const QUuid uuid = QUuid::fromString(it.key());
                const QString name = it.value().toString();
                // Entries without a readable UUID or without a name are dropped. As with the
                // codecs, a map left without usable entries is still set as present.
                if (!uuid.isNull() && !name.isEmpty())
                    read.insert(uuid, name);
            }
            m_spaces.set(read);
        }
    }
    if (map.contains(audioChannelsKey)) {
        markSetting(AudioChannels);
        const QVariant channels = map.value(audioChannelsKey);
        // Goes through the channel limit, so a large number from the server cannot inflate the
        // array.
        if (!isNullValue(channels))
            m_audioChannels.set(audioChannelsFromText(channels.toString()));
    }
    if (map.contains(sortOrderKey)) {
        markSetting(SortOrder);
        const QVariant sort = map.value(sortOrderKey);
        if (!isNullValue(sort)) {
            Search::SortDescription description;
            description.fromJSON(sort);
            // An invalid description is not stored, but the flag set above remains, so the next
            // write sends null for the sort order.
            if (description.isValid())
                m_sortOrder.set(description);
        }
    }
    if (map.contains(displayAspectRatioKey)) {
        markSetting(DisplayAspectRatio);
        const QString text = map.value(displayAspectRatioKey).toString();
        if (!text.isEmpty()) {
            const Media::AspectRatio ratio = Media::AspectRatio::fromString(text, Media::AspectRatio::Display);
            if (ratio.isValid())
                m_displayAspectRatio.set(ratio);
        }
    }
    if (map.contains(clipNameFormatKey)) {
        markSetting(ClipNameFormat);
        const QVariant format = map.value(clipNameFormatKey);
        if (!isNullValue(format)) {
            StringTokenList tokens;
            if (tokens.fromJSON(format))
                m_clipNameFormat.set(tokens);
        }
    }
    if (map.contains(requiredFieldsKey)) {
        markSetting(RequiredFields);
        for (const QVariant &element : map.value(requiredFieldsKey).toList())
            m_requiredFields << Search::fieldFromString(element.toString(), true);
    }
    return true;
}

// Writes everything or, for a dirty-only request, the marked parts plus the ID and the groups. The
// settings are not nested: they share one level with the name and the lists.
QVariant CustomMetaDataConfigurationData::toJSON(int flags) const
{
    const bool all = !dirtyOnly(flags);
    QVariantMap map = all || isDirty(Settings) ? settingsToJSON().toMap() : QVariantMap();
    // Written without regard to the flags, so a partial document still says which configuration it
    // belongs to; -1 means there is no ID yet.
    if (m_id != -1)
        map.insert(QStringLiteral("configuration_id"), m_id);
    // A full write leaves out an empty name unless the name is marked dirty.
    if ((all && !m_name.isEmpty()) || isDirty(Name))
        map.insert(QStringLiteral("name"), m_name);
    if (all || isDirty(Default))
        map.insert(QStringLiteral("is_default"), m_default);
    if (all || isDirty(Enabled))
        map.insert(QStringLiteral("is_enabled"), m_enabled);
    if (all || isDirty(Public))
        map.insert(QStringLiteral("is_public"), m_public);
    if (all || isDirty(Members))
        map.insert(QStringLiteral("members"), textList(m_members));
    if (all || isDirty(InheritedMembers))
        map.insert(QStringLiteral("inherited_members"), textList(m_inheritedMembers));
    if (all || isDirty(UserGroups))
        map.insert(QStringLiteral("user_groups"), textList(m_userGroups));
    if (all || isDirty(Fields)) {
        QVariantList fields;
        for (const CustomMetaDataFieldData &field : m_fields)
            fields << field.toJSON(0);
        // The list is written as a whole, each field with flags 0 instead of the caller's, even if
        // only one of them changed.
        map.insert(QStringLiteral("fields"), fields);
    }
    QVariantList groups;
    for (const CustomMetaDataUIGroupData &group : m_uiGrouping)
        groups << group.toJSON(0);
    // The groups have no dirty flag, so they go into every document, even when the list is empty.
    map.insert(QStringLiteral("groups"), groups);
    return map;
}

// Reads the keys that are present and marks each of them dirty, even when the value is the one
// already held. Values go straight into the members, so the setters' rules do not apply: an empty
// name is accepted and the lists stay unsorted.
bool CustomMetaDataConfigurationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_id = map.value(QStringLiteral("configuration_id")).toInt();
    // A missing key leaves both the member and its flag alone. A field of 0 means that there is no
    // flag to mark, as for the groups.
    const auto read = [&](const char *key, int field, auto &&apply) {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.cend())
            return;
        apply(it.value());
        if (field > 0)
            markDirty(field);
    };
    read("name", Name, [&](const QVariant &v) { m_name = v.toString(); });
    read("is_default", Default, [&](const QVariant &v) { m_default = v.toBool(); });
    read("is_enabled", Enabled, [&](const QVariant &v) { m_enabled = v.toBool(); });
    read("is_public", Public, [&](const QVariant &v) { m_public = v.toBool(); });
    read("members", Members, [&](const QVariant &v) { m_members = v.toStringList(); });
    read("inherited_members", InheritedMembers, [&](const QVariant &v) { m_inheritedMembers = v.toStringList(); });
    read("user_groups", UserGroups, [&](const QVariant &v) { m_userGroups = v.toStringList(); });
    read("fields", Fields, [&](const QVariant &v) {
        // The new list replaces the old one; an element that cannot be read as a field is dropped
        // and the others are kept.
        m_fields.clear();
        for (const QVariant &element : jsonElements(v)) {
            CustomMetaDataFieldData field;
            if (field.fromJSON(element))
                m_fields << field;
        }
    });
    read("groups", 0, [&](const QVariant &v) {
        m_uiGrouping.clear();
        for (const QVariant &element : jsonElements(v)) {
            CustomMetaDataUIGroupData group;
            // The result is not checked, so unlike the fields every element yields a group.
            group.fromJSON(element);
            m_uiGrouping << group;
        }
    });
    // The whole document is passed because the settings lie beside the other keys. They do not
    // follow the rule above: a setting missing from the document is cleared, not kept.
    settingsFromJSON(value);
    return true;
}

QDebug operator<<(QDebug debug, const CustomMetaDataConfigurationData &configuration)
{
    // Restores the caller's stream settings on return, so the switches between nospace and space
    // below do not affect what is printed afterwards.
    QDebugStateSaver saver(debug);
    debug.nospace() << "CustomMetaDataConfigurationData: @" << static_cast<const void *>(&configuration) << ". Name: ";
    debug.space() << configuration.name() << "ID:" << configuration.id();
    return debug;
}

} // namespace Qorm
