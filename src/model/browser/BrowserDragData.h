#pragma once

#include "model/dragexport/DragExportAccess.h"

// The mime data of a drag of browser rows. What its files and the program's own lists need from
// the servers, the database and the disks is read on workers, and the data is written when the
// answers come, in the same formats as the one-call form writes. Until then it offers the file
// list without bytes and holds nothing else, so a drop meanwhile takes nothing rather than a part,
// and the window says so.
using BrowserDragData = PendingDragData;
