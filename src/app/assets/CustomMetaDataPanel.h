#pragma once

#include "model/assets/Asset.h"
#include "ui/textzoom/TextZoom.h"

#include <QWidget>

class QLayout;
class QLayoutItem;

namespace CustomMetaData {

// The custom metadata of one live asset, edited with one editor per asset field of the current
// template, arranged in the template's UI groups. Every edit goes to the asset at once (which
// writes it to the metadata service); required fields still empty carry a warning sign. The
// panel rebuilds itself on every template change and hides itself while the template has no
// asset fields.
class Panel : public QWidget, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    class PanelPrivate;

    explicit Panel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Panel() override;

    // Null when none.
    Qorm::AssetPtr asset() const;
    // Editors stay read-only without a valid asset whatever the flag.
    void setReadOnly(bool readOnly);

public slots:
    void setAsset(Qorm::AssetPtr asset);

private:
    PanelPrivate *d;
};

// Take every item out of a layout, and out of the layouts inside it; the layouts and the items
// are deleted, the widgets they held are not.
void clearLayout(QLayout *layout);
void clearLayout(QLayoutItem *item);

} // namespace CustomMetaData
