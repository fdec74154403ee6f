#pragma once

namespace AssetIO {

// How imported log entries and markers are fitted to the clip they go into.
struct ImportOptions
{
    // Keep imported entries that fall exactly on an existing entry's times (the caller updates
    // the existing entry); otherwise they are dropped.
    bool replaceExisting = false;
    // The file's times are timecodes of the clip; otherwise offsets from the clip's start.
    bool absoluteTimecodes = true;
};

// What an import or export carries; the numbers are stored in settings.
enum ImportExportType { ImportExportLogEntries = 0, ImportExportMarkers = 1, ImportExportAssets = 2 };

} // namespace AssetIO
