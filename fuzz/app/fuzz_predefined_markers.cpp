// Gives the predefined markers a fuzzed stored list (the settings database, which other clients
// write) and the predefined-markers table a fuzzed drop of "application/internal-index" (which
// other programs can drop), and checks that the restore lists every element, gives every entry
// with an id its action, writes back what it read, and that a drop only ever reorders the rows.
//
// Input: a byte choosing the reader (even: the stored list text, odd: a drop), then for the list
// its UTF-8 text; for a drop a byte with the table's row count, a byte with the row dropped on
// (255: none), then the payload.
#include "FuzzSupport.h"
#include "SettingsFuzzStore.h"
#include "app/markers/PredefMarksModel.h"
#include "app/markers/PredefinedMarkersSettings.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/widgets/InternalIndex.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <cstdint>

namespace {

const Settings::Key listKey = Settings::Key("predefined_marks") + Settings::Key("/") + Settings::Key("desc");

void storedList(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    Settings::instance()->setValue(listKey, text, Settings::DatabaseStore);
    ShortCuts *registry = ShortCuts::instance();
    // The commands that were there before: the restore must not remove or rename them.
    const QList<PredefinedMarkerProperties> parsed = PredefinedMarkersSettings::parseMarkerList(text);
    QSet<QString> existing;
    for (const PredefinedMarkerProperties &entry : parsed) {
        if (registry->getShortCutByID(entry.shortcutId).isValid())
            existing << entry.shortcutId;
    }

    const QList<PredefinedMarkerProperties> restored = PredefinedMarkersSettings::restoreMarkerList();
    check(restored.size() == parsed.size());
    for (int i = 0; i < restored.size(); ++i) {
        check(restored.at(i).comment == parsed.at(i).comment);
        check(restored.at(i).shortcutId == parsed.at(i).shortcutId);
        if (!restored.at(i).shortcutId.isEmpty())
            check(registry->getAction(restored.at(i).shortcutId) != nullptr);
    }

    // Written back, the list reads as it was, under the ids of the positions.
    PredefinedMarkersSettings::storeMarkerList(restored);
    const QList<PredefinedMarkerProperties> again = PredefinedMarkersSettings::parseMarkerList(
        Settings::instance()->value(listKey, QString(), Settings::DatabaseStore).toString());
    check(again.size() == restored.size());
    for (int i = 0; i < again.size(); ++i) {
        check(again.at(i).comment == restored.at(i).comment);
        check(again.at(i).shortcutId == PredefinedMarkersSettings::shortcutIdForPosition(i));
        check(again.at(i).color == QColor(restored.at(i).color.name()));
    }

    // The next input starts from the same registry.
    for (const PredefinedMarkerProperties &entry : parsed) {
        if (!existing.contains(entry.shortcutId))
            registry->removeShortCut(entry.shortcutId);
    }
}

void drop(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const int rowCount = data[0] % 64;
    const int onto = data[1] == 255 ? -1 : data[1] % 64;
    const QByteArray payload = fuzzBytes(data, size, 2);

    PredefMarksModel model;
    QList<PredefinedMarkerProperties> before;
    for (int i = 0; i < rowCount; ++i) {
        PredefinedMarkerProperties entry;
        entry.comment = QString::number(i);
        before << entry;
    }
    model.setMarkerList(before);
    QMimeData mime;
    mime.setData(InternalIndex::mimeType(), payload);
    const bool taken = model.dropMimeData(&mime, Qt::CopyAction, -1, -1, model.index(onto, 0));
    const QList<int> rows = InternalIndex::read(payload, rowCount);
    check(!taken || !rows.isEmpty());
    QStringList after;
    for (const PredefinedMarkerProperties &entry : model.markerList())
        after << entry.comment;
    check(after.size() == before.size());
    std::sort(after.begin(), after.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (int i = 0; i < after.size(); ++i)
        check(after.at(i) == before.at(i).comment);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The JSON reader's warnings about bad text would bury the run's own output.
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the registry's actions live as long as the program.
    new QApplication(*argc, *argv);
    // The registry reads the users' keys from the default store: the same memory, no file.
    installSettingsFuzzStore();
    ShortCuts::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        storedList(fuzzBytes(data, size, 1));
    else
        drop(data + 1, size - 1);
    return 0;
}
