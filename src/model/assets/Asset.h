#pragma once

#include "database/core/Field.h"
#include "model/assets/UpdateOption.h"
#include "util/thread/UpdateThreadItem.h"

#include <QExplicitlySharedDataPointer>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSharedData>
#include <QSize>
#include <QString>
#include <QVariant>

#include <atomic>

namespace Qorm {

class AssetData;

// The in-process object that stands for one asset of the asset database while anything
// uses it. Live assets are shared by their intrusive count (never through a parent tree),
// load their data in the background through the asset data generator and write their
// changes back through their update-thread item.
//
// The kinds keep the record; the base reaches its asset part through assetData() and
// guards every access to it with recordMutex(), the lock the kind guards its record with.
class Asset : public QObject, public QSharedData, public UpdateThreadItem
{
    Q_OBJECT

public:
    enum PopulateMethod { Asynchronous = 0, Synchronous = 1 };

    ~Asset() override;

    // 0 nothing was loaded, 1 loaded and another pass is wanted, 2 done.
    virtual int generate() = 0;
    // Asks the generator for a reload, at the head of its queue when moveToFront is set.
    // Nothing happens while a load is pending or running, or without a generator.
    virtual void refresh(bool moveToFront);
    virtual bool isValid() const;
    virtual void makeInvalid() = 0;
    virtual QString debugName() const = 0;
    virtual QString displayName() const = 0;
    // Loads the image on first use, blocking the caller on the request; a 404 stores the
    // blank thumbnail so that it is not asked for again, and one whose bytes were refused is not
    // read again either (MediaMetaData::ThumbnailFetcher::fetchHere).
    virtual QImage thumbnail() const;
    // The same for a view that shows it within a box, blocking the caller (not the GUI thread):
    // the record's picture when it holds one, else the one stored under its id read to fit the
    // box (MediaMetaData::ThumbnailFetcher::fetchHere), which is not taken into the record. An
    // invalid box is thumbnail().
    virtual QImage thumbnailWithin(const QSize &box) const;
    // The picture without fetching anything: the record's, else the one the thumbnail fetcher
    // keeps for the record's id (taken into the record). Null when there is neither; missing is
    // then the id still to fetch (empty when there is none). Any thread.
    QImage thumbnailAtHand(QString *missing = nullptr) const;
    // What a view drawn now shows, never waiting (GUI thread): the picture at hand; else the one
    // the fetcher keeps for the id whatever its size (null when none), and the missing one asked
    // for within the box the view shows it at (off the GUI thread; ThumbnailFetcher::arrived tells
    // when it has come). A picture fetched for a view is not taken into the record: the record's
    // own is read within ThumbnailFetcher::recordBox(). An invalid box is that one.
    virtual QImage shownThumbnail(const QSize &box = QSize()) const;
    virtual void setThumbnail(const QImage &image, Database::UpdateOption option);
    // The record behind these is guarded by recordMutex().
    virtual const AssetData &assetData() const = 0;
    virtual AssetData &assetData() = 0;
    virtual int status() const = 0;

    // True while a record holds changes not yet written: a failed write keeps its marks.
    virtual bool hasUnwrittenChanges() const;

    bool needsGenerate() const { return m_needsGenerate.load(); }
    int revision() const { return m_revision.load(); }

    void setComments(const QString &comments, Database::UpdateOption option);
    void setCustomData(const QString &name, const QVariant &value, Database::UpdateOption option);
    // The comments and one custom value, read under the record's lock.
    QString comments() const;
    QVariant customData(const QString &name) const;

    bool connectValueChanged(QObject *receiver, const char *member) const;
    void disconnectValueChanged(QObject *receiver, const char *member) const;
    // Emits valueChanged on behalf of another object.
    void emitValueChanged(Qorm::Field field);

signals:
    void valueChanged(Qorm::Field field);

protected:
    Asset();

    // The lock of the kind's record; the base's own unless the kind keeps one.
    virtual QMutex &recordMutex() const;

    void setNeedsGenerate(bool needsGenerate) { m_needsGenerate.store(needsGenerate); }
    // Sets the flag only when it was clear; true when this call set it.
    bool claimGenerate();
    void addRevision() { m_revision.fetch_add(1); }
    // Writes the asset record when it has an asset id and is dirty: a copy goes out, so the
    // record's lock is not held during the request; only the marks written are cleared.
    // True when a request was made, whatever it answered (a failed one keeps the marks).
    bool writeAssetData();
    // The write a setter runs at once: in the calling thread, or for Database::Background
    // handed to the register's update thread (in the calling thread when there is none).
    void writeChanges(Database::UpdateOption option);
    // Hands update() to the register's update thread, which keeps the asset until it has run;
    // false when there is no register to take it.
    bool writeInBackground();
    // A newly made asset's first load: now, in the calling thread, or queued at the tail of
    // the generator's queue (nothing when there is no generator).
    static void populate(Asset *asset, PopulateMethod method);

private:
    // The picture fetched under that id taken into the record, when the record still names it
    // and has none; the record's picture then.
    QImage takeThumbnail(const QString &thumbnailID, const QImage &image) const;

    mutable QMutex m_recordMutex;
    // The changes of the last write the service refused for good (no such record), under the
    // record's lock; null when none. They are not sent again until they differ.
    QVariant m_refusedWrite;
    std::atomic<bool> m_needsGenerate {true};
    std::atomic<int> m_revision {0};
};

using AssetPtr = QExplicitlySharedDataPointer<Asset>;

} // namespace Qorm
