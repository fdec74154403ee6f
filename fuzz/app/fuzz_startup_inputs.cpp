// The start-up's outside inputs: the command line the user types (any words, the start-up's own
// options registered among the program's) and the "client-id" the settings file holds (any
// value an older release or a hand edit left). Bytes up to the first NUL are the stored value,
// the rest are arguments, one per line. After the start-up's settings step the client id is a
// text that is not empty, and a stored text that was not empty is kept.
#include "FuzzSupport.h"
#include "app/zuredi/Startup.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const Settings::Key ClientId("client-id");
QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    folder = new QTemporaryDir;
    Settings::setConfFile(folder->filePath(QStringLiteral("zuredi.conf")));
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const int end = bytes.indexOf('\0');
    const QByteArray stored = end < 0 ? bytes : bytes.left(end);
    const QByteArray words = end < 0 ? QByteArray() : bytes.mid(end + 1);

    QStringList arguments {QStringLiteral("zuredi")};
    for (const QByteArray &word : words.split('\n'))
        arguments << QString::fromUtf8(word);
    CommandLineParser::resetForTesting();
    Startup::initCommandLineParser();
    CommandLineParser *parser = CommandLineParser::instance();
    parser->parse(arguments);
    parser->isOptionSet(QStringLiteral("reset"));
    parser->isOptionSet(QStringLiteral("debug-query"));

    // A text, or the stored form of any other value.
    const QVariant value = stored.startsWith("@") ? QVariant(stored) : QVariant(QString::fromUtf8(stored));
    Settings::instance()->setValue(ClientId, value);
    const QString before = Settings::instance()->value(ClientId).toString();
    Startup::initSettings();
    const QString after = Settings::instance()->value(ClientId).toString();
    check(!after.isEmpty());
    if (!before.isEmpty())
        check(after == before);
    return 0;
}
