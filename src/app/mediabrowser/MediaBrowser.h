#pragma once

#include "model/entries/AssetEntry.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QWidget>

namespace Logging {

// The main window's browsing panel: two tabs, the media-space list and the search page, above
// the asset browser that lists the chosen space's assets or the search's results. It remembers
// the last media space across runs and passes the asset the user chooses on. GUI thread only.
class MediaBrowser : public QWidget
{
    Q_OBJECT

public:
    enum State { MEDIA_SPACE_BROWSE = 0, SEARCH = 1, SOURCE = 2 };
    Q_ENUM(State)

    class MediaBrowserPrivate;

    // Initialises once the event loop turns.
    explicit MediaBrowser(QWidget *parent = nullptr);
    ~MediaBrowser() override;

    AssetEntry currentEntry() const;
    void setState(Logging::MediaBrowser::State state);
    Logging::MediaBrowser::State state() const;
    // Disabling the current state moves on to the next one.
    void setStateEnabled(Logging::MediaBrowser::State state, bool enabled);

signals:
    void entryChosen(AssetEntry entry);

private slots:
    // Looks the stored space up in the background, then opens on it.
    void init();
    void setMediaSpace(Qorm::MediaSpaceData space);
    // Settings that answer after the start name the space to open.
    void onSettingsArrived();

private:
    void openOn(const Qorm::MediaSpaceData &space);

    MediaBrowserPrivate *d;
};

} // namespace Logging
