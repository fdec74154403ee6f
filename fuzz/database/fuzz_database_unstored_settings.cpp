// Reads fuzzed bytes as the file of settings not stored in the settings database yet, as the
// settings store does when it starts. Bytes that are refused give no changes; changes read, kept
// again, read back alike. Qt's GUI module runs, as in the program, so that colours, fonts and key
// sequences reach their readers.
#include "FuzzSupport.h"
#include "database/settings/UnstoredSettings.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Qorm::UnstoredSettings::Change;
    QList<Change> changes;
    if (!Qorm::UnstoredSettings::readFileBytes(fuzzBytes(data, size), &changes)) {
        check(changes.isEmpty());
        return 0;
    }
    QList<Change> again;
    check(Qorm::UnstoredSettings::readFileBytes(Qorm::UnstoredSettings::fileBytes(changes), &again));
    check(again.size() == changes.size());
    for (int i = 0; i < changes.size(); ++i) {
        const Change &a = changes.at(i);
        const Change &b = again.at(i);
        check(a.root == b.root && a.key == b.key && a.removed == b.removed);
        // A value read once keeps its type (numbers read as doubles already).
        check(b.value.userType() == a.value.userType());
    }
    return 0;
}
