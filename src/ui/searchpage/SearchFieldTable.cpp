// What a condition row offers: its fields in order, their editors' types and choices, and the
// matches of each field.
#include "LibraryLogging.h"
#include "media/encodings/VideoEncoding.h"
#include "ui/searchpage/SearchFieldWidgetPrivate.h"
#include "util/settings/Settings.h"

#include <QComboBox>

#include <algorithm>

using namespace Search;

namespace {

// Where a row's list of choices comes from. The table is constant, while codecs and media spaces
// are known only at run time, so a row names its source and updateFieldList() fills in the values.
enum ValueSource {
    NoValues,
    ItemTypes,
    ScanTypes,
    MediaSpaces,
    ArchiveTypes,
    Statuses,
    Codecs,
    CodecTypes,
    FrameRates
};

// One line of the table below. The rows are initialised by position, so a member added or moved
// here has to be added or moved in each row as well.
struct FixedRow
{
    Search::Field field;
    // A QMetaType id; updateMatches() also picks the matches by it.
    int type;
    // Bit mask that addFieldEntry() tests against showType; one shared bit is enough. With
    // showType 2, CLIPNAME (3 & 2 = 2) is offered and FILENAME (1 & 2 = 0) is not.
    int tags;
    // Such a row is left out unless filtersFieldsShown is set.
    bool filtersField;
    ValueSource values;
    // Rows without a range hold -1 in both limits; LOG_RATING runs from 1 to 5.
    int minimum;
    int maximum;
};

// The fixed rows in the order they are offered.
const FixedRow fixedRows[] = {
    {CLIPNAME, QMetaType::QString, 3, false, NoValues, -1, -1},
    {COMMENTS, QMetaType::QString, 3, false, NoValues, -1, -1},
    {PROJECT, QMetaType::QString, 3, false, NoValues, -1, -1},
    {TAPE, QMetaType::QString, 3, false, NoValues, -1, -1},
    {SCENE, QMetaType::QString, 3, false, NoValues, -1, -1},
    {TAKE, QMetaType::QString, 3, false, NoValues, -1, -1},
    {LOG_COLOR, QMetaType::QColor, 3, false, NoValues, -1, -1},
    {LOG_COMMENT, QMetaType::QString, 3, false, NoValues, -1, -1},
    {LOG_NAME, QMetaType::QString, 3, false, NoValues, -1, -1},
    {LOG_RATING, QMetaType::Int, 3, false, NoValues, 1, 5},
    {LOG_IN_TIME, QMetaType::QTime, 1, false, NoValues, -1, -1},
    {LOG_OUT_TIME, QMetaType::QTime, 1, false, NoValues, -1, -1},
    {LOG_APPROVED, QMetaType::Bool, 3, false, NoValues, -1, -1},
    {FILENAME, QMetaType::QString, 1, false, NoValues, -1, -1},
    {DIR, QMetaType::QString, 1, false, NoValues, -1, -1},
    {CAPTURED, QMetaType::QDate, 1, false, NoValues, -1, -1},
    {CAPTURED_TIME, QMetaType::QDateTime, 1, false, NoValues, -1, -1},
    {CREATED, QMetaType::QDate, 1, false, NoValues, -1, -1},
    {CREATED_TIME, QMetaType::QDateTime, 1, false, NoValues, -1, -1},
    {MODIFIED, QMetaType::QDate, 1, false, NoValues, -1, -1},
    {MODIFIED_TIME, QMetaType::QDateTime, 1, false, NoValues, -1, -1},
    {CLIP_START_TIME, QMetaType::QTime, 1, false, NoValues, -1, -1},
    {CLIP_END_TIME, QMetaType::QTime, 1, false, NoValues, -1, -1},
    {CLIP_DURATION, QMetaType::QTime, 1, true, NoValues, -1, -1},
    {MEDIA_TYPE, QMetaType::QStringList, 1, true, ItemTypes, -1, -1},
    {HAS_A_THUMBNAIL, QMetaType::Bool, 1, true, NoValues, -1, -1},
    {AUDIO_SAMPLE_RATE, QMetaType::Int, 1, true, NoValues, -1, -1},
    {SCAN_TYPE, QMetaType::QStringList, 1, true, ScanTypes, -1, -1},
    {MEDIA_SPACES_NAMES, QMetaType::QString, 1, false, MediaSpaces, -1, -1},
    {ARCHIVE_DATE, QMetaType::QDate, 1, false, NoValues, -1, -1},
    {ARCHIVE_TYPE, QMetaType::QStringList, 1, false, ArchiveTypes, -1, -1},
    {STATUS, QMetaType::QStringList, 1, false, Statuses, -1, -1},
    {ARCHIVE_TAPE, QMetaType::QString, 1, false, NoValues, -1, -1},
    {VIDEO_CODEC, QMetaType::QStringList, 1, false, Codecs, -1, -1},
    {VIDEO_CODEC_TYPE, QMetaType::QStringList, 1, false, CodecTypes, -1, -1},
    {FILE_TYPE, QMetaType::QString, 1, false, NoValues, -1, -1},
    {FILE_EXT, QMetaType::QString, 1, false, NoValues, -1, -1},
    {FILE_SIZE, QMetaType::ULongLong, 1, false, NoValues, -1, -1},
    {FRAME_WIDTH, QMetaType::Int, 1, false, NoValues, -1, -1},
    {FRAME_HEIGHT, QMetaType::Int, 1, false, NoValues, -1, -1},
    {FRAME_RATE, QMetaType::QStringList, 1, false, FrameRates, -1, -1},
    {SEQUENCE_ENTRY_COMMENTS, QMetaType::QString, 1, false, NoValues, -1, -1},
    {SEQUENCE_NAME, QMetaType::QString, 1, false, NoValues, -1, -1},
    {SEQUENCE_ENTRY_NAME, QMetaType::QString, 1, false, NoValues, -1, -1},
    {HAS_ASSET_ASSOCIATIONS, QMetaType::Bool, 1, false, NoValues, -1, -1},
    {HAS_A_PROXY, QMetaType::Bool, 1, false, NoValues, -1, -1},
    {IN_A_SEQUENCE, QMetaType::Bool, 1, false, NoValues, -1, -1},
    {IS_PLACEHOLDER, QMetaType::Bool, 1, false, NoValues, -1, -1},
};

// Several encodings can share one user name, so each name is taken once; empty names and "Unknown"
// are no use as a choice and are dropped.
QStringList videoCodecNames()
{
    QStringList names;
    for (const Media::VideoEncoding &encoding : Media::VideoEncoding::getAllVideoEncoding()) {
        const QString name = encoding.userName();
        if (name.isEmpty() || name == QLatin1String("Unknown") || names.contains(name))
            continue;
        names << name;
    }
    // Plain code-unit order: upper case before lower case.
    std::sort(names.begin(), names.end());
    return names;
}

// Follows the user's locale, unlike the codec names. The sort is not stable: entries with equal
// labels may end up in either order.
void sortByLabel(QList<SearchFieldWidget::FieldEntry> &entries)
{
    std::sort(entries.begin(), entries.end(),
        [](const SearchFieldWidget::FieldEntry &a, const SearchFieldWidget::FieldEntry &b) {
            return QString::localeAwareCompare(a.label, b.label) < 0;
        });
}

} // namespace

// Rebuilds the whole list from the table and the custom fields. It reads the groups, showType,
// filtersFieldsShown, media spaces and custom fields as they are now, so a change to one of them
// shows only after another call.
void SearchFieldWidget::SearchFieldWidgetPrivate::updateFieldList()
{
    if (!initialised)
        return;
    const bool customFirst
        = Settings::instance()->value(Settings::Key("mediabrowser/custom-fields-first"), false).toBool();
    entries.clear();

    // Collected once, before the loop, as it goes through all encodings.
    const QStringList codecs = videoCodecNames();
    for (const FixedRow &row : fixedRows) {
        if (row.filtersField && !filtersFieldsShown)
            continue;
        FieldEntry entry;
        entry.field = SearchField(row.field);
        entry.label = fieldAsUserName(row.field);
        entry.type = row.type;
        entry.minimum = row.minimum;
        entry.maximum = row.maximum;
        // The values are what a condition works with; valueTexts is filled only where the wording
        // shown differs from them.
        switch (row.values) {
        case NoValues:
            break;
        case ItemTypes:
            entry.values = itemTypesAsStringList(allItemTypes());
            entry.valueTexts = itemTypesAsUserStringList(allItemTypes());
            break;
        case ScanTypes:
            // Both lists keep the same order, so a position in one stands for the same choice in
            // the other.
            entry.values = QStringList {QStringLiteral("interlaced"), QStringLiteral("progressive")};
            entry.valueTexts = QStringList {QStringLiteral("Interlaced"), QStringLiteral("Progressive")};
            break;
        case MediaSpaces:
            entry.values = mediaSpaces;
            break;
        case ArchiveTypes:
            entry.values = QStringList {QStringLiteral("any"), QStringLiteral("disk"), QStringLiteral("tape")};
            break;
        case Statuses:
            entry.values
                = QStringList {QStringLiteral("online"), QStringLiteral("offline"), QStringLiteral("archived")};
            break;
        case Codecs:
            entry.values = codecs;
            break;
        case CodecTypes:
            entry.values = Media::VideoEncoding::getAllVideoEncodingTypes();
            break;
        case FrameRates:
            entry.values = QStringList {QStringLiteral("23.98"), QStringLiteral("24"), QStringLiteral("25"),
                QStringLiteral("29.97"), QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("59.94"),
                QStringLiteral("60")};
            break;
        }
        addFieldEntry(entries, entry, row.tags);
    }

    // Both branches sort by label, so the table's order does not survive into the offered list.
    // With a custom field "Zone" and a fixed one "Length", the default gives Length, Zone; with
    // custom fields first it is Zone, Length.
    if (!customFirst) {
        for (const Qorm::CustomMetaDataFieldData &field : customFields)
            addCustomFieldEntry(entries, field);
        sortByLabel(entries);
    } else {
        // Kept apart until both parts are sorted; one sort over the joined list would mix them
        // again.
        QList<FieldEntry> custom;
        for (const Qorm::CustomMetaDataFieldData &field : customFields)
            addCustomFieldEntry(custom, field);
        sortByLabel(custom);
        sortByLabel(entries);
        entries = custom + entries;
    }

    // Comes last because the entries were cleared and refilled above; any earlier, setFilter()
    // would run while the list is still incomplete.
    q->setFilter(lastFilter);
}

// The one gate for fixed and custom fields alike: an entry is appended only if its group is
// offered and its tags share a bit with showType. Otherwise it is dropped silently.
void SearchFieldWidget::SearchFieldWidgetPrivate::addFieldEntry(
    QList<FieldEntry> &target, const FieldEntry &entry, int showTags) const
{
    // No groups means that no field is offered, not that all are.
    if (groups.isEmpty())
        return;
    // A group is compared as a whole, never bit by bit.
    const bool groupOffered = groups.contains(SEARCH_ALL_FIELDS) || groups.contains(entry.field.group);
    if (!groupOffered || !(showTags & showType))
        return;
    target.append(entry);
}

// Turns a custom field into an entry like those of the table. Fields that extend anything but logs
// or assets have no search group here and are left out.
void SearchFieldWidget::SearchFieldWidgetPrivate::addCustomFieldEntry(
    QList<FieldEntry> &target, const Qorm::CustomMetaDataFieldData &field) const
{
    Search::Group group = SEARCH_NONE;
    switch (field.extends()) {
    case Qorm::CustomMetaDataFieldData::Logs:
        group = SEARCH_LOGS;
        break;
    case Qorm::CustomMetaDataFieldData::Assets:
        group = SEARCH_ASSETS;
        break;
    default:
        return;
    }
    FieldEntry entry;
    entry.field = SearchField(group, field.key(), field.type());
    // updateMatches() compares this number with QMetaType ids, so the field's type has to use the
    // same numbering.
    entry.type = int(field.type());
    for (const auto &allowed : field.allowedValues().values())
        entry.values << allowed.value();
    entry.label = field.name();
    // 3 sets both tag bits that the table uses, so a custom field passes for a showType of 1 as
    // well as of 2.
    addFieldEntry(target, entry, 3);
}

// Refills the match box for the current field. The branches are tried in order and the first that
// fits wins: number and date types go before the named fields, and those before the general types.
void SearchFieldWidget::SearchFieldWidgetPrivate::updateMatches()
{
    const FieldEntry entry = currentEntry();
    ui.match->clear();
    // Without a label or a type (0 is QMetaType's unknown type) there is nothing to match; the box
    // stays empty and disabled, as it was cleared first.
    const bool enabled = !entry.label.isEmpty() && entry.type != 0;
    ui.match->setEnabled(enabled);
    if (!enabled)
        return;

    struct MatchChoice
    {
        // The untranslated source text: QT_TR_NOOP only marks it for translation, and tr() is
        // applied when the item is added.
        const char *text;
        Search::Match match;
    };
    const MatchChoice is {QT_TR_NOOP("is"), EQUAL_TO};
    const MatchChoice isNot {QT_TR_NOOP("is not"), IS_NOT_EQUAL_TO};
    const Search::Field fixed = entry.field.fixedField;
    const int type = entry.type;
    QList<MatchChoice> matches;
    // Relies on the order of QMetaType's ids: Int, UInt, LongLong, ULongLong and Double follow one
    // another, so FILE_SIZE (ULongLong) is covered, while Bool lies just below Int and is not.
    if (type >= QMetaType::Int && type <= QMetaType::Double) {
        matches = {is, isNot, {QT_TR_NOOP("less than"), LESS_THAN}, {QT_TR_NOOP("greater than"), GREATER_THAN}};
    } else if (type >= QMetaType::QDate && type <= QMetaType::QDateTime) {
        // The range QDate to QDateTime has QTime in between, so clip times and durations get these
        // six matches too.
        matches = {is, isNot, {QT_TR_NOOP("later than"), LATER_THAN},
            {QT_TR_NOOP("later than or equal to"), LATER_THAN_EQUAL_TO}, {QT_TR_NOOP("earlier than"), EARLIER_THAN},
            {QT_TR_NOOP("earlier than or equal to"), EARLIER_THAN_EQUAL_TO}};
        // Plain dates alone get the two matches on age, which makes eight for them.
        if (type == QMetaType::QDate)
            matches << MatchChoice {QT_TR_NOOP("is older than"), IS_OLDER_THAN}
                    << MatchChoice {QT_TR_NOOP("is newer than"), IS_NEWER_THAN};
    } else if (fixed == HAS_ASSET_ASSOCIATIONS || fixed == IN_A_SEQUENCE || fixed == IN_A_PROJECT
        || fixed == HAS_A_PROXY) {
        // Has to stand before the Bool branch: HAS_A_PROXY is a Bool field and would otherwise get
        // "is not" as well.
        matches = {is};
    } else if (type == QMetaType::QColor || type == QMetaType::Bool) {
        matches = {is, isNot};
    } else if (fixed == ARCHIVE_TYPE || fixed == VIDEO_CODEC || fixed == VIDEO_CODEC_TYPE || fixed == FRAME_RATE
        || fixed == STATUS) {
        // These fields offer a fixed list of choices. Without this branch they would drop to the
        // last one and also get matches on parts of a text, such as "begins with".
        matches = {is, isNot};
    } else if (type == QMetaType::QVariantMap) {
        matches = {{QT_TR_NOOP("contains"), CONTAINS}};
    } else {
        // Everything left over, plain text above all.
        matches = {is, isNot, {QT_TR_NOOP("contains"), CONTAINS}, {QT_TR_NOOP("does not contain"), DOES_NOT_CONTAIN},
            {QT_TR_NOOP("begins with"), BEGINS_WITH}, {QT_TR_NOOP("ends with"), ENDS_WITH}};
    }
    // The match is kept as the item's data, so it can be read back without depending on the
    // translated text.
    for (const auto &match : matches)
        ui.match->addItem(tr(match.text), int(match.match));
}
