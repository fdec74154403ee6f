#pragma once

#include "media/core/Timecode.h"
#include "model/assets/Clip.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace Keb {

// A section of a clip that someone wants restored; the restore page turns a list of them into a
// restore job.
struct KebRestoreEntry
{
    Qorm::ClipPtr clip;
    Media::Timecode start;
    Media::Timecode end;
    QString name; // for the job entry; empty for none
};

using KebRestoreEntryList = QList<KebRestoreEntry>;

} // namespace Keb

Q_DECLARE_METATYPE(Keb::KebRestoreEntryList)
