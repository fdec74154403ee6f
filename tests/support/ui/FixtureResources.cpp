/*
 * Registers and unregisters the built-in resource set and answers colour lookups from a table that
 * install() fills by parsing a text file inside that set.
 */
#include "FixtureResources.h"

#include <QFile>
#include <QHash>
#include <QtGlobal>

// The registration functions rcc writes; outside any namespace.
static void installFixtureResources()
{
    Q_INIT_RESOURCE(ui_fixture_resources);
}

static void removeFixtureResources()
{
    Q_CLEANUP_RESOURCE(ui_fixture_resources);
}

namespace FixtureResources {

namespace {

QHash<QString, QColor> &colours()
{
    static QHash<QString, QColor> table;
    return table;
}

} // namespace

void install()
{
    installFixtureResources();
    // The table outlives remove(), so a later install() registers the resources again but does not
    // parse twice.
    if (!colours().isEmpty())
        return;
    QFile file(QStringLiteral(":/fixture/colours"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        // A line is a path, one space and a colour name; lines that split into any other number of
        // parts are skipped.
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() == 2)
            colours().insert(QString::fromUtf8(parts.at(0)), QColor(QString::fromLatin1(parts.at(1))));
    }
}

void remove()
{
    removeFixtureResources();
}

QColor colour(const QString &path)
{
    return colours().value(path);
}

} // namespace FixtureResources
