/*
 * Fills the page from one listing of the folder, then follows the monitor's signals to add and
 * remove entries by file name. The folder has to be set before init(), which hands it to the
 * monitor and lists it. Each change to the list made here is followed by a new count.
 */
#include "model/stores/DirectoryStore.h"

#include "LibraryLogging.h"
#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "model/search/ResultsNotifier.h"
#include "model/stores/DirectoryMonitorQFS.h"
#include "util/core/CheckedConnect.h"
#include "util/filetypes/FileType.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

DirectoryStore::DirectoryStore(QObject *parent)
    : AssetDataStore(parent)
    , m_dir(QString())
{
}

DirectoryStore::~DirectoryStore()
{
    qCDebug(lcLibrary) << "DirectoryStore >> DTOR";
    // The monitor has no parent, so the store deletes it; it is still null if init() never made
    // one.
    delete m_monitor;
    m_monitor = nullptr;
    qCDebug(lcLibrary) << "DirectoryStore << DTOR";
}

void DirectoryStore::setDir(const QDir &dir)
{
    m_dir = dir;
}

QDir DirectoryStore::dir() const
{
    return m_dir;
}

void DirectoryStore::init()
{
    Search::ResultsNotifier::instance()->notifySearchStarted(Search::Description());
    if (!m_dir.exists()) {
        qCWarning(lcLibrary) << "DirectoryStore::init - directory does not exist:" << m_dir.absolutePath();
        return;
    }
    // Made before the listing below: a file arriving between the two is then still found by the
    // later one. The other way round, it would be missed by the listing and already known to the
    // monitor, and so never reported.
    m_monitor = new DirectoryMonitorQFS(m_dir);
    checked_connect(m_monitor, SIGNAL(fileAdded(QString)), this, SLOT(onFileAdded(QString)));
    checked_connect(m_monitor, SIGNAL(fileRemoved(QString)), this, SLOT(onFileRemoved(QString)));

    QStringList names;
    const QFileInfoList infos = m_dir.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &info : infos) {
        // Content is examined only for a file without a suffix that failed the first test; one
        // with an unsuitable suffix is left out unread.
        const bool taken
            = looksLikeAVideoFile(info) || (info.suffix().isEmpty() && !Util::FileType::fromContentOnly(info).isNull());
        if (taken)
            names << info.fileName();
    }
    // Code-unit order, case-sensitive.
    std::sort(names.begin(), names.end());
    for (const QString &name : names)
        addFile(name);
    notifyCount();
}

void DirectoryStore::entryBecameValid(AssetEntry *entry)
{
    AssetDataStore::entryBecameValid(entry);
    notifyCount();
}

void DirectoryStore::onFileAdded(const QString &name)
{
    qCDebug(lcLibrary) << "DirectoryStore::onFileAdded: " << name;
    addFile(name);
    notifyCount();
}

void DirectoryStore::onFileRemoved(const QString &name)
{
    const QFileInfo info(m_dir.absoluteFilePath(name));
    qCDebug(lcLibrary) << "onFileRemoved: " << name;
    qCDebug(lcLibrary) << "  size:" << info.size() << "modified:" << info.lastModified();
    // A copy, since removeEntry changes the store's list during the loop.
    const QList<AssetEntry *> shown = entries();
    for (AssetEntry *entry : shown) {
        // Entries without a clip are passed over. A file that went before the monitor reported it
        // as added may match nothing here.
        if (entry->clip && entry->clip->fileName() == name)
            removeEntry(entry);
    }
    notifyCount();
}

void DirectoryStore::addFile(const QString &name)
{
    // The monitor and the listing give bare names, which are resolved against the folder here.
    Qorm::ClipPtr clip = Qorm::Clip::createClip(QFileInfo(m_dir.absoluteFilePath(name)));
    addEntry(new AssetEntry(clip));
}
