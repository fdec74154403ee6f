#include "TestSearchMatching.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

namespace TestSearch {

namespace {

enum class Kind { Text, FileName, Folder, Number, Date, Uuid, NotOnClips };

// Where a field's values sit: under "key" of any map reached through "parent" (lists walked
// through), or of the hit itself when parent is empty; only on hits holding "item" when given.
struct FieldRow
{
    const char *field;
    Kind kind;
    const char *parent;
    const char *key;
    const char *item = nullptr;
};

const FieldRow fieldRows[] = {
    {"CLIPNAME", Kind::Text, "metadata", "clip_name"},
    {"SCENE", Kind::Text, "metadata", "scene"},
    {"TAKE", Kind::Text, "metadata", "take"},
    {"TAPE", Kind::Text, "capture", "tape"},
    {"PROJECT", Kind::Text, "capture", "project"},
    {"COMMENTS", Kind::Text, "data", "comment"},
    {"MEDIA_SPACES_NAMES", Kind::Text, "locations", "media_space_name"},
    {"MEDIA_SPACES_UUIDS", Kind::Uuid, "locations", "media_space_uuid"},
    {"MEDIA_SPACES_IDS", Kind::Number, "", "media_space_id"},
    {"CLIP_ID", Kind::Number, "", "clip_id"},
    {"FILENAME", Kind::FileName, "locations", "userpath"},
    {"DIR", Kind::Folder, "locations", "userpath"},
    {"FILE_SIZE", Kind::Number, "file", "filesize"},
    {"CREATED", Kind::Date, "file", "created"},
    {"MODIFIED", Kind::Date, "file", "modified"},
    {"CAPTURED", Kind::Date, "metadata", "captured"},
    {"CREATED_TIME", Kind::Date, "file", "created"},
    {"MODIFIED_TIME", Kind::Date, "file", "modified"},
    {"CAPTURED_TIME", Kind::Date, "metadata", "captured"},
    {"SEQUENCE_NAME", Kind::Text, "data", "name", "sequence_id"},
    // Hits hold no sequence entries and no log entries: these fields have no value on them.
    {"SEQUENCE_ENTRY_NAME", Kind::NotOnClips, nullptr, nullptr},
    {"SEQUENCE_ENTRY_COMMENTS", Kind::NotOnClips, nullptr, nullptr},
    {"LOG_COMMENT", Kind::NotOnClips, nullptr, nullptr},
    {"LOG_NAME", Kind::NotOnClips, nullptr, nullptr},
};

const FieldRow *fieldRow(const QString &field)
{
    for (const FieldRow &row : fieldRows) {
        if (field == QLatin1String(row.field))
            return &row;
    }
    return nullptr;
}

void appendValue(const QVariant &value, QVariantList &values)
{
    if (value.type() == QVariant::List) {
        for (const QVariant &element : value.toList())
            appendValue(element, values);
    } else if (!value.isNull()) {
        values.append(value);
    }
}

void collect(const QVariant &node, const QString &parent, const FieldRow &row, QVariantList &values)
{
    if (node.type() == QVariant::List) {
        for (const QVariant &element : node.toList())
            collect(element, parent, row, values);
        return;
    }
    if (node.type() != QVariant::Map)
        return;
    const QVariantMap map = node.toMap();
    if (parent == QLatin1String(row.parent) && map.contains(QLatin1String(row.key)))
        appendValue(map.value(QLatin1String(row.key)), values);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        collect(it.value(), it.key(), row, values);
}

QVariantList valuesOf(const FieldRow &row, const QVariantMap &hit)
{
    QVariantList values;
    if (row.kind == Kind::NotOnClips || (row.item && !hit.contains(QLatin1String(row.item))))
        return values;
    if (*row.parent == '\0') {
        appendValue(hit.value(QLatin1String(row.key)), values);
        return values;
    }
    for (auto it = hit.cbegin(); it != hit.cend(); ++it)
        collect(it.value(), it.key(), row, values);
    if (row.kind == Kind::FileName || row.kind == Kind::Folder) {
        for (QVariant &value : values) {
            const QFileInfo path(value.toString());
            value = row.kind == Kind::FileName ? path.fileName() : path.path();
        }
    }
    return values;
}

bool isText(const QVariant &value)
{
    return value.type() == QVariant::String;
}

bool isNumber(const QVariant &value, double *number = nullptr)
{
    bool ok = false;
    const double read = value.type() == QVariant::String ? value.toString().toDouble(&ok) : value.toDouble(&ok);
    if (number)
        *number = read;
    return ok && value.type() != QVariant::Bool && value.type() != QVariant::List && value.type() != QVariant::Map;
}

// A date searched for: a whole day when the text is a date alone.
struct DateBound
{
    QDateTime from; // first moment
    QDateTime to; // last moment
};

bool readDate(const QVariant &value, DateBound &bound)
{
    const QString text = value.toString();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10) {
        bound.from = QDateTime(date, QTime(0, 0), Qt::UTC);
        bound.to = QDateTime(date, QTime(23, 59, 59, 999), Qt::UTC);
        return true;
    }
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return false;
    bound.from = bound.to = moment.toUTC();
    return true;
}

// Whether one value meets the match; the search value and match were checked before.
bool meets(Kind kind, const QString &match, const QVariant &value, const QVariant &search)
{
    if (search.type() == QVariant::List) {
        const QVariantList list = search.toList();
        for (const QVariant &element : list) {
            if (meets(kind, QStringLiteral("EQUAL_TO"), value, element))
                return true;
        }
        return false;
    }
    switch (kind) {
    case Kind::Number: {
        double have = 0;
        double wanted = 0;
        if (!isNumber(value, &have) || !isNumber(search, &wanted))
            return false;
        if (match == QLatin1String("EQUAL_TO"))
            return have == wanted;
        if (match == QLatin1String("LESS_THAN"))
            return have < wanted;
        if (match == QLatin1String("GREATER_THAN"))
            return have > wanted;
        if (match == QLatin1String("LESS_THAN_EQUAL_TO"))
            return have <= wanted;
        return have >= wanted; // GREATER_THAN_EQUAL_TO
    }
    case Kind::Date: {
        DateBound have;
        DateBound wanted;
        if (!readDate(value, have) || !readDate(search, wanted))
            return false;
        if (match == QLatin1String("EQUAL_TO"))
            return have.from >= wanted.from && have.to <= wanted.to;
        if (match == QLatin1String("EARLIER_THAN"))
            return have.to < wanted.from;
        if (match == QLatin1String("EARLIER_THAN_EQUAL_TO"))
            return have.from <= wanted.to;
        if (match == QLatin1String("LATER_THAN"))
            return have.from > wanted.to;
        return have.to >= wanted.from; // LATER_THAN_EQUAL_TO
    }
    case Kind::Uuid:
        return !QUuid::fromString(value.toString()).isNull()
            && QUuid::fromString(value.toString()) == QUuid::fromString(search.toString());
    default:
        break;
    }
    const QString have = value.toString();
    const QString wanted = search.toString();
    if (match == QLatin1String("EQUAL_TO"))
        return have.compare(wanted, Qt::CaseInsensitive) == 0;
    if (match == QLatin1String("CONTAINS"))
        return have.contains(wanted, Qt::CaseInsensitive);
    if (match == QLatin1String("BEGINS_WITH"))
        return have.startsWith(wanted, Qt::CaseInsensitive);
    if (match == QLatin1String("ENDS_WITH"))
        return have.endsWith(wanted, Qt::CaseInsensitive);
    // CONTAINS_WORD: the text with no letter or digit on either side.
    const QRegularExpression word(QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(wanted)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return word.match(have).hasMatch();
}

// The match kinds each kind of field takes; the negated ones are judged as "not the positive".
QString positiveOf(const QString &match)
{
    if (match == QLatin1String("IS_NOT_EQUAL_TO"))
        return QStringLiteral("EQUAL_TO");
    if (match == QLatin1String("DOES_NOT_CONTAIN"))
        return QStringLiteral("CONTAINS");
    return match;
}

bool takes(Kind kind, const QString &match)
{
    static const QStringList text {QStringLiteral("CONTAINS"), QStringLiteral("EQUAL_TO"),
        QStringLiteral("BEGINS_WITH"), QStringLiteral("ENDS_WITH"), QStringLiteral("CONTAINS_WORD")};
    static const QStringList number {QStringLiteral("EQUAL_TO"), QStringLiteral("LESS_THAN"),
        QStringLiteral("GREATER_THAN"), QStringLiteral("LESS_THAN_EQUAL_TO"), QStringLiteral("GREATER_THAN_EQUAL_TO")};
    static const QStringList date {QStringLiteral("EQUAL_TO"), QStringLiteral("EARLIER_THAN"),
        QStringLiteral("EARLIER_THAN_EQUAL_TO"), QStringLiteral("LATER_THAN"), QStringLiteral("LATER_THAN_EQUAL_TO")};
    switch (kind) {
    case Kind::Number:
        return number.contains(match);
    case Kind::Date:
        return date.contains(match);
    case Kind::Uuid:
        return match == QLatin1String("EQUAL_TO");
    default:
        return text.contains(match);
    }
}

// Why the search value cannot be judged for the field and match; empty when it can.
QString searchValueRefusal(Kind kind, const QString &match, const QVariant &search)
{
    if (search.type() == QVariant::List) {
        // A list is a set of values, any of which will do.
        if (match != QLatin1String("EQUAL_TO") && match != QLatin1String("CONTAINS"))
            return QStringLiteral("a list of values only with EQUAL_TO or CONTAINS");
        for (const QVariant &element : search.toList()) {
            const QString refusal = searchValueRefusal(kind, QStringLiteral("EQUAL_TO"), element);
            if (!refusal.isEmpty())
                return refusal;
        }
        return QString();
    }
    switch (kind) {
    case Kind::Number:
        return isNumber(search) ? QString() : QStringLiteral("a number is needed");
    case Kind::Date: {
        DateBound bound;
        return readDate(search, bound) ? QString() : QStringLiteral("a date is needed");
    }
    case Kind::Uuid:
        return QUuid::fromString(search.toString()).isNull() ? QStringLiteral("a UUID is needed") : QString();
    default:
        return isText(search) || isNumber(search) ? QString() : QStringLiteral("a text is needed");
    }
}

Verdict refused(const QString &why)
{
    return Verdict {false, why};
}

Verdict judgeFilter(const QVariant &filter, const QVariantMap &hit)
{
    if (filter.type() != QVariant::Map)
        return refused(QStringLiteral("a filter that is no object"));
    const QVariantMap map = filter.toMap();
    const QVariantMap field = map.value(QStringLiteral("field")).toMap();
    const QString fixed = field.value(QStringLiteral("fixed_field")).toString();
    if (field.contains(QStringLiteral("custom_field")) || fixed.startsWith(QLatin1String("CUSTOM_")))
        return refused(QStringLiteral("custom field %1 cannot be searched here").arg(fixed));
    const FieldRow *row = fieldRow(fixed);
    if (!row)
        return refused(QStringLiteral("field \"%1\" cannot be searched here").arg(fixed));
    const QString match = map.value(QStringLiteral("match")).toString();
    const QString positive = positiveOf(match);
    const Kind kind = row->kind == Kind::NotOnClips ? Kind::Text : row->kind;
    const QVariant search = map.value(QStringLiteral("search"));
    // A list of values is a set, any of which will do, for any kind of field.
    const bool set = search.type() == QVariant::List
        && (positive == QLatin1String("EQUAL_TO") || positive == QLatin1String("CONTAINS"));
    if (!set && !takes(kind, positive))
        return refused(QStringLiteral("match \"%1\" on %2 cannot be judged here").arg(match, fixed));
    const QString refusal = searchValueRefusal(kind, positive, search);
    if (!refusal.isEmpty())
        return refused(QStringLiteral("%1 %2: %3").arg(fixed, match, refusal));

    bool found = false;
    for (const QVariant &value : valuesOf(*row, hit)) {
        if (meets(kind, positive, value, search))
            found = true;
    }
    return Verdict {positive == match ? found : !found, QString()};
}

Verdict judgeNode(const QVariant &tree, const QVariantMap &hit, int depth)
{
    if (depth > 64)
        return refused(QStringLiteral("a search nested too deep"));
    if (tree.type() != QVariant::Map)
        return refused(QStringLiteral("a search node that is no object"));
    const QVariantMap node = tree.toMap();
    const QString combine = node.value(QStringLiteral("combine"), QStringLiteral("MATCH_ALL")).toString();
    if (combine != QLatin1String("MATCH_ALL") && combine != QLatin1String("MATCH_ANY"))
        return refused(QStringLiteral("combine \"%1\"").arg(combine));
    const bool any = combine == QLatin1String("MATCH_ANY");

    QList<Verdict> parts;
    for (const QVariant &filter : node.value(QStringLiteral("filters")).toList())
        parts.append(judgeFilter(filter, hit));
    for (const QVariant &child : node.value(QStringLiteral("children")).toList())
        parts.append(judgeNode(child, hit, depth + 1));
    // Every part is judged, so that a refusal does not hide behind a part that decides.
    for (const Verdict &part : qAsConst(parts)) {
        if (!part.refusal.isEmpty())
            return part;
    }
    if (parts.isEmpty())
        return Verdict {true, QString()};
    bool result = !any;
    for (const Verdict &part : qAsConst(parts))
        result = any ? (result || part.matches) : (result && part.matches);
    return Verdict {result, QString()};
}

} // namespace

Verdict judge(const QVariant &tree, const QVariantMap &hit)
{
    return judgeNode(tree, hit, 0);
}

} // namespace TestSearch
