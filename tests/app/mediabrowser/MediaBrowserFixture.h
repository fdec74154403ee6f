#pragma once

// The media browser over the fixture database's media spaces: spaces added by name, the
// media-space list the test gives, and asset stores that note the space or search they were made
// for (and show nothing).

#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "app/mediabrowser/MediaBrowser.h"
#include "database/core/Connection.h"
#include "database/mediaspaces/MediaSpace.h"
#include "records/searchdescription/SearchDescription.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/searchpage/SearchPage.h"
#include "ui/widgets/HighlightedTreeView.h"
#include "util/settings/Settings.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace MediaBrowserTest {

const Settings::Key spaceKey("mediabrowser/mediaspace");
const Settings::Key modeKey("mediabrowser/mode");

inline bool addSpace(DatabaseTest::DirectConnection &direct, const QString &name)
{
    // Browseable, as the spaces the media-space tree lists are.
    return direct.exec(QStringLiteral("INSERT INTO velmorant.media_spaces (uuid, media_space_name, media_space_type, "
                                      "browse) VALUES (?, ?, 'velmorant', TRUE)"),
        {QUuid::createUuid().toString(), name.toUtf8()});
}

// The fixture server as the calling thread's database, with only these media spaces.
inline void useDatabaseWith(const QStringList &names)
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    QVERIFY2(direct.empty({"velmorant.media_spaces"}), qPrintable(direct.lastError()));
    for (const QString &name : names)
        QVERIFY2(addSpace(direct, name), qPrintable(direct.lastError()));
}

struct Fixture
{
    // The spaces the list shows are those of the database with these names.
    explicit Fixture(const QStringList &listed = {}, bool enabled = true)
    {
        for (const QString &name : listed)
            spaces << SQL::MediaSpace::namedSpace(name);
        panel.setEnabled(enabled);
        spaceList()->setSpaceSource([list = spaces] { return list; });
        assets()->setStoreMakers(
            [this](const Qorm::MediaSpaceData &space, QObject *) {
                made << QStringLiteral("space ") + space.name();
                return nullptr;
            },
            [this](const Search::Description &, QObject *) {
                made << QStringLiteral("search");
                return nullptr;
            });
    }

    // Lets the deferred initialisation run and the list arrive (perhaps already, while a window
    // was being shown).
    bool initialised() { return refreshed.count() > 0 || refreshed.wait(5000); }

    MediaSpaceBrowser *spaceList() const { return panel.findChild<MediaSpaceBrowser *>("media_space_page"); }
    AssetBrowser *assets() const { return panel.findChild<AssetBrowser *>("frame_fileView"); }
    SearchPage *searchPage() const { return panel.findChild<SearchPage *>("search_page"); }
    QTabWidget *tabs() const { return panel.findChild<QTabWidget *>("tabWidget"); }
    static QString mode() { return Settings::instance()->value(modeKey).toString(); }

    QList<Qorm::MediaSpaceData> spaces;
    QStringList made;
    Logging::MediaBrowser panel;
    QSignalSpy refreshed {spaceList(), &MediaSpaceBrowser::refreshed};
};

} // namespace MediaBrowserTest
