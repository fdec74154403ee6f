#pragma once

#include "records/assets/ClipData.h"
#include "records/logentries/LogEntryData.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace Search {
class JSONClient;
}

namespace AafImport {

// Whether the summary leaves a key of a clip's metadata or a subclip's comments ticked.
using KeyIncluded = std::function<bool(const QString &key)>;

// A clip's AAF metadata onto its master clip: capture project and tape, clip name, scene and
// take on their records, comments on the asset, any other key on the asset's custom fields of
// that name. Keys are looked up lower-cased; warnings and custom names use the key as it is.
void applyClipMetadata(const QMap<QString, QString> &metadata, const KeyIncluded &included,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, Qorm::ClipData &master);

// A subclip's comments onto the log entry made from it: comments as its comment, other keys on
// the custom fields of log entries of that name. "Proxy File" is not metadata.
void applySubClipComments(const QVariantMap &comments, const KeyIncluded &included,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, Qorm::LogEntryData &entry);

// The name a new sequence of the project takes: the wanted one, or the first of "name.1" to
// "name.50" that no sequence of the project holds. Empty with *ok false when a search failed or
// every name is taken: a name not known to be free is never used.
QString createUniqueSequenceName(
    int projectId, const QString &projectName, const QString &name, Search::JSONClient &search, bool *ok);

} // namespace AafImport
