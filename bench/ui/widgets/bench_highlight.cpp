// One keystroke in the find field of a searchable text edit holding 1 MB of text, completing a
// 32-character search: the whole document marked again and the matches counted, the layout of
// the marked blocks included. Beside it, the same text searched with a QTextDocument::find loop
// (what a find-all over the document costs), and counted with QString::count (the floor: no
// document at all). The count alone, as the edit does it, is compared with QString::count too.
#include "ui/widgets/SearchableTextCount.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include "PeerRatios.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString gSearch = QStringLiteral("the keeper saves with both hands"); // 32 characters

// About 1 MB of log comments, one line in fifty holding the search text in some case.
QString makeText()
{
    const QStringList words {QStringLiteral("ball"), QStringLiteral("wide"), QStringLiteral("corner"),
        QStringLiteral("the"), QStringLiteral("keeper"), QStringLiteral("header"), QStringLiteral("saves"),
        QStringLiteral("with"), QStringLiteral("both"), QStringLiteral("pass"), QStringLiteral("offside"),
        QStringLiteral("hands"), QStringLiteral("shot"), QStringLiteral("post")};
    QString text;
    text.reserve(1 << 20);
    int line = 0;
    quint32 seed = 12345;
    while (text.size() < (1 << 20) - 100) {
        QString row = QStringLiteral("%1 ").arg(line, 6, 10, QLatin1Char('0'));
        while (row.size() < 60) {
            seed = seed * 1103515245u + 12345u;
            row += words.at(int((seed >> 16) % uint(words.size()))) + QLatin1Char(' ');
        }
        if (line % 50 == 7)
            row += line % 100 == 7 ? gSearch.toUpper() : gSearch;
        text += row + QLatin1Char('\n');
        ++line;
    }
    return text;
}

struct Setup
{
    QString text;
    SearchableTextEdit *editor = nullptr;
    QLineEdit *field = nullptr;
    QTextDocument *document = nullptr; // the same text, for the find loop
};

Setup *g = nullptr;

void typeInField(QLineEdit *field, QChar character)
{
    const int key = character.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(field, &release);
}

void BM_KeystrokeHighlightAndCount(benchmark::State &state)
{
    const QString before = gSearch.left(gSearch.size() - 1);
    const QChar last = gSearch.back();
    for (auto _ : state) {
        state.PauseTiming();
        // The field and the marks as they were one keystroke before.
        g->field->setText(before);
        g->editor->updateHighlight();
        g->document->pageCount();
        g->editor->textEdit()->document()->pageCount();
        state.ResumeTiming();
        typeInField(g->field, last);
        // The layout of the blocks whose marks changed, done now rather than later.
        benchmark::DoNotOptimize(g->editor->textEdit()->document()->pageCount());
    }
    if (g->field->text() != gSearch)
        state.SkipWithError("the keystroke did not reach the find field");
}

void BM_DocumentFindLoop(benchmark::State &state)
{
    for (auto _ : state) {
        int found = 0;
        for (QTextCursor cursor = g->document->find(gSearch); !cursor.isNull();
             cursor = g->document->find(gSearch, cursor))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}

void BM_UpdateCount(benchmark::State &state)
{
    g->field->setText(gSearch);
    for (auto _ : state)
        g->editor->updateCount();
}

void BM_StringCount(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g->text.count(gSearch, Qt::CaseInsensitive));
}

BENCHMARK(BM_KeystrokeHighlightAndCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentFindLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Setup setup;
    setup.text = makeText();
    SearchableTextEdit editor;
    editor.resize(600, 400);
    editor.setText(setup.text);
    editor.toggleFindUI();
    editor.show();
    QApplication::processEvents();
    setup.editor = &editor;
    setup.field = editor.findChild<QLineEdit *>();
    QTextDocument document(setup.text);
    setup.document = &document;
    // Every layout finished before the first measure.
    editor.textEdit()->document()->pageCount();
    g = &setup;

    const int expected = setup.text.count(gSearch, Qt::CaseInsensitive);
    if (expected != SearchableText::countMatches(setup.text, gSearch) || expected == 0) {
        std::fprintf(stderr, "the counts disagree\n");
        return 1;
    }
    std::printf("text: %d characters, %d lines, %d matches of a %d-character search\n", int(setup.text.size()),
        int(setup.text.count(QLatin1Char('\n'))), expected, int(gSearch.size()));

    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_KeystrokeHighlightAndCount", "BM_DocumentFindLoop"}, {"BM_KeystrokeHighlightAndCount", "BM_StringCount"},
            {"BM_UpdateCount", "BM_StringCount"}});
    g = nullptr;
    return result;
}
