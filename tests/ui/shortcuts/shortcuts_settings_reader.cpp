// Starts the shortcut registry in a process of its own, as the next start of the program does,
// and prints what it read: the keys of the commands named and the lists of toolbars 1 to 3.
//
// shortcuts_settings_reader <settings file> [database <root>] -- <command id>...
// Output: one JSON object {"keys": {id: [portable texts]}, "toolbars": {"1": [ids], ...}}.

#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#ifdef READER_WITH_DATABASE
#include "DatabaseTestSupport.h"
#include "database/core/Connection.h"
#include "database/settings/SettingsStore.h"
#endif

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2)
        return 2;
    Settings::setConfFile(arguments.takeFirst());
    if (arguments.first() == QLatin1String("database")) {
#ifdef READER_WITH_DATABASE
        arguments.takeFirst();
        QString reason;
        if (!DatabaseTest::useFixtureServer(&reason)) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 3;
        }
        Settings *settings = Settings::instance();
        settings->setRoot(arguments.takeFirst());
        settings->setStore(Settings::DatabaseStore, new Qorm::SettingsStore(3600 * 1000));
        settings->setDefaultStoreType(Settings::DatabaseStore);
#else
        return 2;
#endif
    }
    if (arguments.value(0) == QLatin1String("--"))
        arguments.takeFirst();

    ShortCuts *registry = ShortCuts::instance();
    QJsonObject keys;
    for (const QString &id : qAsConst(arguments)) {
        QJsonArray texts;
        for (const QKeySequence &key : registry->getShortCutByID(id).currentKeySeqs())
            texts.append(key.toString(QKeySequence::PortableText));
        keys.insert(id, texts);
    }
    QJsonObject toolbars;
    for (int index = 1; index <= 3; ++index) {
        QJsonArray ids;
        for (const ShortCut &record : registry->getShortCutsForToolbar(index))
            ids.append(record.id());
        toolbars.insert(QString::number(index), ids);
    }
    const QByteArray json
        = QJsonDocument(QJsonObject {{"keys", keys}, {"toolbars", toolbars}}).toJson(QJsonDocument::Compact);
    std::printf("%s\n", json.constData());
    std::fflush(stdout);
    Settings::instance()->shutdown();
#ifdef READER_WITH_DATABASE
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
#endif
    return 0;
}
