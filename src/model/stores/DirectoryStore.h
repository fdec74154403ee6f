#pragma once

#include "model/stores/AssetDataStore.h"

#include <QDir>

class DirectoryMonitorQFS;

// The store of a browser page for one local folder: the media files lying directly in it, kept
// current by a directory monitor while the page is shown.
class DirectoryStore : public AssetDataStore
{
    Q_OBJECT

public:
    explicit DirectoryStore(QObject *parent = nullptr);
    ~DirectoryStore() override;

    void setDir(const QDir &dir);
    QDir dir() const;

    void init() override;
    void entryBecameValid(AssetEntry *entry) override;

    // For tests: the monitor, or null before init() or for a missing folder.
    DirectoryMonitorQFS *monitor() const { return m_monitor; }

public slots:
    void onFileAdded(const QString &name);
    void onFileRemoved(const QString &name);

private:
    void addFile(const QString &name);

    QDir m_dir;
    DirectoryMonitorQFS *m_monitor = nullptr;
};
