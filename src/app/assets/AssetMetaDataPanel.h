#pragma once

#include "model/entries/AssetEntry.h"
#include "ui/textzoom/TextZoom.h"

#include <QWidget>

namespace AssetMetaData {

class UIWrapper;

// One asset entry's metadata in four small tables (file information, video and audio, timecode,
// the comment) over one metadata model. The three display toggles are kept in the settings.
class Panel : public QWidget, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    enum Layout { PanelLayout = 1, TrayLayout = 2 };

    explicit Panel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Panel() override;

    const AssetEntry &asset() const;
    // Rebuilds the tables in that layout; any value but 1 is the tray.
    void setLayout(Layout layout);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The built layout, for the tables.
    UIWrapper *ui() const;

public slots:
    void setAsset(AssetEntry entry);

public:
    class PanelPrivate;

private:
    PanelPrivate *d;
};

} // namespace AssetMetaData
