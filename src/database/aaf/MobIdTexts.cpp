/*
 * Converts between mob ids and their column texts and counts a file's rows, for both SQL classes
 * of this directory.
 */
#include "database/aaf/MobIdTexts.h"
#include "LibraryLogging.h"

#include "database/core/QueryHelpers.h"

#include <QDebug>

namespace Avid {

Qorm::Avid::MobID mobIdFromStoredText(const QString &text)
{
    Qorm::Avid::MobID id;
    // Empty text never reaches fromString; the id stays null as constructed.
    if (!text.isEmpty())
        id.fromString(text);
    return id;
}

QStringList storedMobIdTexts(const Qorm::Avid::MobID &id)
{
    if (!id.isValid())
        return {};
    QStringList texts {id.toString()};
    // A braced UUID holds the low half alone, so it can stand for the id only when the high half
    // is null.
    if (id.highPart().isNull())
        texts << id.lowPart().toString();
    return texts;
}

QStringList storedMobIdTexts(const QString &text)
{
    // Parsing first brings both input forms to the same list.
    return storedMobIdTexts(mobIdFromStoredText(text));
}

int fileEntryCount(int fileId)
{
    // COUNT(*) always gives a row: -1 can only be a failed query.
    const int count = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_aaf WHERE( file_id=? )"),
        QStringLiteral("velmorant"), {fileId});
    if (count < 0)
        qCWarning(lcLibrary) << "Aaf::hasAafData: failed to query for aaf files";
    return count;
}

} // namespace Avid
