/*
 * Copies AAF metadata and subclip comments into clip and log entry records, and finds a free name
 * for a new sequence. Both apply functions walk a map, drop the keys that the caller's predicate
 * rejects, and choose a setter by the lower-cased key; a key that maps to no field goes to
 * setCustomValues(). createUniqueSequenceName() works apart from them and asks the search client
 * about one candidate name at a time.
 */
#include "ui/aafdialog/AafClipImport.h"

#include "LibraryLogging.h"
#include "database/core/Field.h"
#include "interchange/searchclient/SearchJSONClient.h"

namespace AafImport {

namespace {

// The custom fields of that exact name (of log entries only, when asked) get the value, each
// converted to its own type.
template<typename Record>
void setCustomValues(Record &record, const QString &key, const QString &value,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, bool logEntriesOnly)
{
    // The loop goes on after a match: fields may share a name, and each one gets the value.
    for (const Qorm::CustomMetaDataFieldData &field : customFields) {
        if (field.name() != key)
            continue;
        if (logEntriesOnly && field.extends() != Qorm::CustomMetaDataFieldData::Logs)
            continue;
        // Converted in place, so each field starts from a fresh copy of the text; a failed
        // conversion skips this field only.
        QVariant converted(value);
        if (!Qorm::CustomMetaDataFieldData::conformValueToType(converted, field.type())) {
            qCWarning(lcLibrary).noquote() << "Couldn't set custom metadata value " + key;
            continue;
        }
        record.setCustomData(field.key(), converted);
    }
}

} // namespace

void applyClipMetadata(const QMap<QString, QString> &metadata, const KeyIncluded &included,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, Qorm::ClipData &master)
{
    for (auto item = metadata.cbegin(); item != metadata.cend(); ++item) {
        const QString &key = item.key();
        if (!included(key))
            continue;
        const QString &value = item.value();
        // Keys that differ only in case reach the same setter. QMap walks them in ascending order,
        // upper case first, so of "Scene" and "scene" the value of "scene" is set last and stays.
        switch (Qorm::messageKeyToField(key.toLower())) {
        case Qorm::FieldProject:
            master.capture().setProject(value);
            break;
        case Qorm::FieldTape:
            master.capture().setTape(value);
            break;
        case Qorm::FieldClipName:
            master.metaData().setClipName(value);
            break;
        case Qorm::FieldScene:
            master.metaData().setScene(value);
            break;
        case Qorm::FieldTake:
            master.metaData().setTake(value);
            break;
        case Qorm::FieldComments:
            master.assetData().setComments(value);
            break;
        case Qorm::FieldNone:
            // With false, fields of any kind qualify by name, those of log entries included.
            setCustomValues(master.assetData(), key, value, customFields, false);
            break;
        default:
            qCWarning(lcLibrary).noquote() << "Unhandled Metadata field " + key;
            break;
        }
    }
}

void applySubClipComments(const QVariantMap &comments, const KeyIncluded &included,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, Qorm::LogEntryData &entry)
{
    for (auto item = comments.cbegin(); item != comments.cend(); ++item) {
        const QString &key = item.key();
        if (key == QLatin1String("Proxy File") || !included(key))
            continue;
        const QString value = item.value().toString();
        switch (Qorm::messageKeyToField(key.toLower())) {
        case Qorm::FieldComments:
            entry.setComment(value);
            break;
        case Qorm::FieldNone:
            setCustomValues(entry, key, value, customFields, true);
            break;
        default:
            qCWarning(lcLibrary).noquote() << "Unhandled Metadata field " + key;
            break;
        }
    }
}

QString createUniqueSequenceName(
    int projectId, const QString &projectName, const QString &name, Search::JSONClient &search, bool *ok)
{
    *ok = false;
    QString candidate = name;
    // Round 1 tries the plain name and round n the suffix n - 1, so 51 rounds cover "name" and
    // "name.1" to "name.50". The "name.51" built at the end of the last round is not searched.
    for (int n = 1; n <= 51; ++n) {
        Search::Description description;
        description.search.rule = Search::MATCH_ALL;
        description.search.filters << Search::Filter(Search::SEQUENCE_NAME, Search::EQUAL_TO, candidate)
                                   << Search::Filter(Search::PROJECT, Search::EQUAL_TO, projectName);
        description.resolveProjectEntries = true;
        const QList<Search::Result> results = search.search(description);
        // A failed search tells nothing about the name.
        if (search.didError()) {
            qCWarning(lcLibrary).noquote() << "createUniqueSequenceName: search failed for " + candidate;
            return QString();
        }
        // The search filters by project name, so a hit counts only when its project id matches too
        // and it has a sequence id.
        const bool taken = std::any_of(results.cbegin(), results.cend(), [projectId](const Search::Result &result) {
            return result.sequenceID > 0 && result.projectID == projectId;
        });
        if (!taken) {
            *ok = true;
            return candidate;
        }
        // Built from the wanted name, not from the last candidate: "Cut.1" is followed by "Cut.2",
        // not "Cut.1.2".
        candidate = QStringLiteral("%1.%2").arg(name).arg(n);
    }
    qCWarning(lcLibrary).noquote() << "createUniqueSequenceName: too many searches " + name;
    return QString();
}

} // namespace AafImport
