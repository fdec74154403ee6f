#pragma once

#include "records/ingestserver/CaptureDescription.h"

#include <QListView>

// The main window's panel for live logging: one tile per capture that the ingest servers are
// recording, with a live thumbnail (fetched one at a time on a worker thread), a label and, in
// ganged mode, a check mark. In classic mode (the default) the current tile is both the chosen
// capture and the preview capture; in ganged mode the checked tiles are the chosen captures,
// logged together, and the current tile is the preview capture.
class CaptureView : public QListView
{
    Q_OBJECT

public:
    // What a tile's text shows; an empty text shows the clip name.
    enum CaptureLabel {
        ClipNameLabel = 0,
        SourceLabel = 1, // the first source name
        ChannelLabel = 2, // "Channel %1", counted from 1
    };

    explicit CaptureView(QWidget *parent = nullptr);
    ~CaptureView() override;

    // Reads the captures of every ingest server again (only while the view is visible), keeping
    // the choice by job id. The lists are read off the GUI thread; the tiles change once they are
    // in, and a refresh asked for meanwhile follows then.
    void refresh();
    // A refresh is reading the lists; the view shows a busy cursor meanwhile.
    bool isRefreshing() const;
    // One thumbnail pass at once (only while the view is visible).
    void refreshThumbnails();
    // Nothing is rebuilt, repainted or emitted.
    void enableClassicMode(bool enable);
    // A new value rebuilds the tiles: thumbnails stay, check marks and the current tile go.
    void setCaptureLabel(CaptureLabel label);
    // Classic mode: the row becomes the current and only checked tile. Out of range, already
    // current or in ganged mode: nothing.
    void setSelectedCapture(int row);
    // No current tile (announced as usual) and no selection; check marks stay.
    void clearSelection();
    // The checked tiles' captures, in row order.
    CaptureDescriptionList selectedCaptures() const;

    class CaptureViewPrivate;

signals:
    // The current tile's capture; an empty description when there is none.
    void previewCaptureChanged(const CaptureDescription &capture);
    // Classic mode: the current tile's capture as a list of one (none without a current tile);
    // ganged mode: the checked captures in row order.
    void selectedCapturesChanged(const CaptureDescriptionList &captures);

private:
    CaptureViewPrivate *d;
};
