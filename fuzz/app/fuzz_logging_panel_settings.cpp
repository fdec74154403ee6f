// Gives the logging panel a fuzzed stored setting and checks that the table stays usable: the
// header keeps one section per column with sorting on, the delegate takes only positive
// ratings and a valid aspect ratio, and every row keeps at least the thumbnail height.
//
// Input: a byte choosing the setting (header state bytes restored, highlighted ratings as text,
// aspect ratio as text, aspect ratio as a streamed value, header state bytes kept from a table of
// other columns and then merged into what a resize stores, or given to columns that a template
// adds), then its bytes.
#include "FuzzSupport.h"
#include "SettingsFuzzStore.h"
#include "app/logging/Panel.h"
#include "app/logging/PanelPrivate.h"
#include "media/core/AspectRatio.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QDataStream>
#include <QHeaderView>
#include <QMap>
#include <QTableView>

#include <cstdint>

namespace {

Logging::Panel *panel = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The panel's warnings about bad stored values would bury the run's own output.
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed, like the panel: Qt's font caches, which the panel's table fills, would
    // otherwise be torn down under the widgets still using them and read as leaks at exit.
    new QApplication(*argc, *argv);
    installSettingsFuzzStore();
    // Kept for the whole run, as the application keeps its panel.
    auto *host = new QWidget;
    panel = new Logging::Panel(nullptr, host);
    Logging::Panel &shown = *panel;
    // Qt makes its font caches on first use and keeps them: made here, not counted as a run's.
    shown.impl()->headerState = shown.impl()->loggingTableView->horizontalHeader()->saveState();
    shown.restore();
    Settings::instance()->setValue(Settings::Key("logging/highlight-rows"), QStringLiteral("1"));
    Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"), QStringLiteral("4:3"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    Logging::Panel::PanelPrivate *d = panel->impl();
    QHeaderView *header = d->loggingTableView->horizontalHeader();
    switch (data[0] % 6) {
    case 0:
        d->headerState = bytes;
        panel->restore();
        break;
    case 4:
        d->keepHeaderState(bytes);
        header->resizeSection(Logging::ColumnComment, 100 + data[0]);
        break;
    case 5:
        // The table's last columns as if a template had just added them.
        d->keepHeaderState(bytes);
        d->onSectionCountChanged(int(data[0] / 6) % (header->count() + 1), header->count());
        break;
    case 1:
        Settings::instance()->setValue(Settings::Key("logging/highlight-rows"), QString::fromUtf8(bytes));
        break;
    case 2:
        Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"), QString::fromUtf8(bytes));
        break;
    default: {
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_5_15);
        Media::AspectRatio ratio;
        in >> ratio;
        Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"), QVariant::fromValue(ratio));
        break;
    }
    }

    check(header->count() == d->sortModel->columnCount());
    check(d->loggingTableView->isSortingEnabled());
    check(d->delegate->aspectRatio().isValid());
    for (int rating : d->delegate->highlightRows())
        check(rating > 0);
    check(d->loggingTableView->verticalHeader()->defaultSectionSize() >= 40);
    return 0;
}
