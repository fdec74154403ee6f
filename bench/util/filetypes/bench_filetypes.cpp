// Classifying 10,000 files of twenty kinds, against libmagic (in this process, one
// magic_file call a file for its MIME type) on the same files. The two do not know the same
// things: libmagic runs its whole database, thousands of tests covering every common file
// kind, on the first bytes alone; FileType knows the media, image and document kinds that the
// browser stores, by suffix and, where the suffix is ambiguous or missing, by a few content
// tests. Before the figures the benchmark prints, kind by kind, what each side answers, so
// that the figures are read beside what each recognises: FileType by name and content, by
// content alone, and libmagic.
#include "util/filetypes/FileType.h"

#include "PeerRatios.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <magic.h>

#include <cstdio>

namespace {

constexpr int fileCount = 10000;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

QByteArray padded(QByteArray data, int size)
{
    if (data.size() < size)
        data.append(QByteArray(size - data.size(), '\0'));
    return data;
}

// A header partition pack whose operational-pattern label carries the two complexity bytes.
QByteArray mxf(int item, int package)
{
    QByteArray data(2048, '\0');
    data.replace(
        0, 16, bytes({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x02, 0x04, 0x00}));
    data.replace(16, 4, bytes({0x83, 0x00, 0x00, 0x68}));
    data.replace(
        84, 14, bytes({0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, item, package}));
    return data;
}

QByteArray transportStream()
{
    QByteArray data;
    for (int packet = 0; packet < 10; ++packet)
        data += padded(bytes({0x47, 0x40, 0x00, 0x10 + packet % 16}), 188);
    return data;
}

struct Kind
{
    const char *suffix; // empty: no suffix
    QByteArray content;
};

// Media by specific and ambiguous suffixes, images, documents and unknown files.
QList<Kind> kinds()
{
    const QByteArray wav = padded(QByteArray("RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24), 2048);
    const QByteArray aiff = padded(QByteArray("FORM\0\0\x08\0AIFFCOMM\0\0\0\x12", 20), 2048);
    const QByteArray png = padded(bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0, 64, 0, 0, 0, 64, 8, 2, 0, 0, 0}),
        1024);
    const QByteArray jpeg
        = padded(bytes({0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01}), 1024);
    const QByteArray pdf = QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< >>\n%%EOF\n");
    const QByteArray mov = padded(QByteArray("\0\0\0\x14"
                                             "ftypqt  \0\0\x02\0qt  \0\0\0\x08wide",
                                      28),
        2048);
    const QByteArray mp4 = padded(QByteArray("\0\0\0\x1c"
                                             "ftypmp42\0\0\x02\0mp42iso2mp41",
                                      28),
        2048);
    const QByteArray m4v = padded(QByteArray("\0\0\0\x1c"
                                             "ftypM4V \0\0\x02\0M4V M4A mp42",
                                      28),
        2048);
    const QByteArray ps = padded(bytes({0x00, 0x00, 0x01, 0xba, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xc3,
                                     0xf8, 0x00, 0x00, 0x01, 0xbb}),
        2048);
    const QByteArray es = padded(bytes({0x00, 0x00, 0x01, 0xb3, 0x04, 0x00, 0x40, 0x13, 0xff, 0xff, 0xe0, 0x18}), 2048);
    const QByteArray text = QByteArray("Scene 12, take 3: the light changes halfway.\n").repeated(20);

    return {
        {"mov", mov},
        {"mp4", mp4},
        {"wav", wav},
        {"jpg", jpeg},
        {"png", png},
        {"pdf", pdf},
        {"mxf", mxf(1, 1)},
        {"mxf", mxf(0x10, 3)},
        {"mpg", ps},
        {"ts", transportStream()},
        {"m2v", es},
        {"m4v", m4v},
        {"snd", aiff},
        {"txt", text},
        {"cr2", padded(bytes({'I', 'I', 42, 0}), 1024)},
        {"", png},
        {"", wav},
        {"", pdf},
        {"", mp4},
        {"", text},
    };
}

struct Corpus
{
    QTemporaryDir dir;
    QStringList paths;
    QString error;
};

void fill(Corpus *c)
{
    if (!c->dir.isValid()) {
        c->error = QStringLiteral("cannot make a temporary folder");
        return;
    }
    const QList<Kind> all = kinds();
    for (int i = 0; i < fileCount; ++i) {
        const Kind &kind = all.at(i % all.size());
        QString name = QStringLiteral("file-%1").arg(i, 5, 10, QLatin1Char('0'));
        if (*kind.suffix)
            name += QLatin1Char('.') + QLatin1String(kind.suffix);
        const QString path = c->dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kind.content) != kind.content.size()) {
            c->error = QStringLiteral("cannot write %1").arg(path);
            return;
        }
        c->paths << path;
    }
}

// Made once; the folder is removed at exit.
const Corpus &corpus()
{
    static Corpus c;
    static const bool filled = (fill(&c), true);
    Q_UNUSED(filled)
    return c;
}

// Unknown content is logged with a hex dump; keep the console quiet but pay for the formatting.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

template<typename Classify>
void classifyAll(benchmark::State &state, Classify classify)
{
    const Corpus &c = corpus();
    if (!c.error.isEmpty()) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    int recognised = 0;
    for (auto _ : state) {
        recognised = 0;
        for (const QString &path : c.paths) {
            const Util::FileType type = classify(path);
            recognised += type.isNull() ? 0 : 1;
        }
        benchmark::DoNotOptimize(recognised);
    }
    qInstallMessageHandler(previous);
    state.SetItemsProcessed(state.iterations() * c.paths.size());
    state.counters["recognised"] = recognised;
}

// What the browser stores do: the suffix, and the first bytes where it is ambiguous or missing.
void BM_FileTypeByNameAndContent(benchmark::State &state)
{
    classifyAll(state, [](const QString &path) { return Util::FileType::fromPathOrContent(path); });
}

// Every file's first bytes, as libmagic does.
void BM_FileTypeByContentOnly(benchmark::State &state)
{
    classifyAll(state, [](const QString &path) { return Util::FileType::fromContentOnly(QFileInfo(path)); });
}

// libmagic with its whole default database, answering MIME types.
struct Magic
{
    Magic()
        : cookie(magic_open(MAGIC_MIME_TYPE))
    {
        if (cookie && magic_load(cookie, nullptr) != 0) {
            magic_close(cookie);
            cookie = nullptr;
        }
    }
    ~Magic()
    {
        if (cookie)
            magic_close(cookie);
    }
    Magic(const Magic &) = delete;
    Magic &operator=(const Magic &) = delete;

    // Empty where libmagic fails.
    QString mimeType(const QString &path) const
    {
        const char *answer = magic_file(cookie, QFile::encodeName(path).constData());
        return answer ? QString::fromLatin1(answer) : QString();
    }

    magic_t cookie;
};

// What libmagic answers for content it does not recognise.
bool recognisedByMagic(const QString &mimeType)
{
    return !mimeType.isEmpty() && mimeType != QLatin1String("application/octet-stream");
}

void BM_Libmagic(benchmark::State &state)
{
    const Corpus &c = corpus();
    const Magic magic;
    if (!c.error.isEmpty() || !magic.cookie) {
        state.SkipWithError(c.error.isEmpty() ? "libmagic cannot load its database" : qPrintable(c.error));
        return;
    }
    int recognised = 0;
    for (auto _ : state) {
        recognised = 0;
        for (const QString &path : c.paths)
            recognised += recognisedByMagic(magic.mimeType(path)) ? 1 : 0;
        benchmark::DoNotOptimize(recognised);
    }
    state.SetItemsProcessed(state.iterations() * c.paths.size());
    state.counters["recognised"] = recognised;
}

QString typeText(const Util::FileType &type)
{
    if (type.isNull())
        return QStringLiteral("-");
    QString text;
    QDebug(&text).noquote().nospace() << type;
    return text;
}

// Kind by kind, what each side makes of the same file.
void printWhatEachRecognises()
{
    const Corpus &c = corpus();
    const Magic magic;
    if (!c.error.isEmpty() || !magic.cookie)
        return;
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    const int kindCount = kinds().size();
    int byName = 0;
    int byContent = 0;
    int byMagic = 0;
    std::printf("What each side recognises (\"-\": nothing):\n  %-14s %-18s %-18s %s\n", "file", "FileType by name",
        "FileType by bytes", "libmagic");
    for (int i = 0; i < kindCount; ++i) {
        const QString &path = c.paths.at(i);
        const Util::FileType named = Util::FileType::fromPathOrContent(path);
        const Util::FileType content = Util::FileType::fromContentOnly(QFileInfo(path));
        const QString mime = magic.mimeType(path);
        byName += named.isNull() ? 0 : 1;
        byContent += content.isNull() ? 0 : 1;
        byMagic += recognisedByMagic(mime) ? 1 : 0;
        std::printf("  %-14s %-18s %-18s %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(typeText(named)),
            qPrintable(typeText(content)), qPrintable(recognisedByMagic(mime) ? mime : QStringLiteral("-")));
    }
    std::printf("Recognised of %d kinds: FileType %d by name and content, %d by content alone; libmagic %d.\n\n",
        kindCount, byName, byContent, byMagic);
    std::fflush(stdout);
    qInstallMessageHandler(previous);
}

} // namespace

BENCHMARK(BM_FileTypeByNameAndContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileTypeByContentOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libmagic)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    printWhatEachRecognises();
    return Bench::runWithPeers(
        argc, argv, {{"BM_FileTypeByNameAndContent", "BM_Libmagic"}, {"BM_FileTypeByContentOnly", "BM_Libmagic"}});
}
