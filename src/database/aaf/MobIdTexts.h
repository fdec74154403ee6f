#pragma once

#include "records/projects/MobID.h"

#include <QString>
#include <QStringList>

// How mob ids are held in the text columns of velmorant.link_files_aaf. Ids are written in the
// 68-character form of MobID::toString; rows written from a UUID alone may hold its braced text.
namespace Avid {

// The mob id of a stored text; the null id for NULL, empty text or a text of any other form.
Qorm::Avid::MobID mobIdFromStoredText(const QString &text);
// The texts under which the id can be stored: its 68-character form and, for an id without a
// high half, its braced UUID. Empty for the null id.
QStringList storedMobIdTexts(const Qorm::Avid::MobID &id);
// The same for a mob-id text in either form; empty for a text of any other form.
QStringList storedMobIdTexts(const QString &text);
// The number of rows of the file; -1, with a warning, when the query fails.
int fileEntryCount(int fileId);

} // namespace Avid
