// Gives a named search read from fuzzed bytes to the search item, as the search page does with
// the searches the settings file keeps: the bytes are the data-stream form of a search
// description, read as the settings store reads it. The item shows any description: its rows,
// its summary and the descriptions it gives back are made without a crash, and what it keeps for
// saving reads back as the same.
#include "FuzzSupport.h"
#include "records/searchdescription/SearchDescription.h"
#include "ui/searchpage/SearchItem.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstdint>
#include <cstdlib>

namespace {

QApplication *application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    // As in the other widget targets: the font cache is made before the application's end.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("0"));
    std::atexit([] {
        delete application;
        application = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Search::Description description;
    if (!readStream(fuzzBytes(data, size, 0), description))
        return 0;
    SearchItem item;
    item.setMediaSpaces({QStringLiteral("Demo Media"), QStringLiteral("News")});
    item.setSearchDescription(description);
    item.name();
    item.description();
    item.searchDescription();
    const Search::Description saved = item.searchDescriptionForSave();
    SearchItem again;
    again.setMediaSpaces({QStringLiteral("Demo Media"), QStringLiteral("News")});
    again.setSearchDescription(saved);
    check(streamed(again.searchDescriptionForSave()) == streamed(saved));
    return 0;
}
