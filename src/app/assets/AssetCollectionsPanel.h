#pragma once

#include "model/assets/Asset.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/entries/AssetEntry.h"
#include "records/assets/AssetData.h"
#include "ui/textzoom/TextZoom.h"
#include "ui/widgets/ImageButton.h"

#include <QLabel>
#include <QWidget>

class ModalCalls;
class QLayout;
class QLayoutItem;
class SystemMessageHandler;

namespace AssetCollections {

// A panel headed "Associated Assets" that lists, for one asset, the other members of every asset
// collection that holds it: a block per collection with its name and one row per member
// (thumbnail, name and, unless read-only, a remove button). Clicking a member activates it;
// right-clicking offers to reveal or open its media. Hidden while its asset is in no collection.
// The database and the members' loads run on a worker: while the list is read or a removal is
// written the panel is disabled, and the new list takes the old one's place when it is in.
class Panel : public QWidget, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    class PanelPrivate;

    explicit Panel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Panel() override;

    Qorm::AssetPtr asset() const;
    // Governs the context menu at once and the remove buttons from the next rebuild on.
    void setReadOnly(bool readOnly);
    // Where the context menu is shown; null (the default) shows it for real.
    void setModalCalls(ModalCalls *calls);
    // The bus the collection messages are posted on; null (the default) is the process's bus.
    void setMessageBus(SystemMessageHandler *bus);
    // Reading the list or writing a removal.
    bool isBusy() const;

public slots:
    void setAsset(Qorm::AssetPtr asset);
    void refresh();

signals:
    void assetActivated(AssetEntry entry);
    // The list read last is shown.
    void rebuilt();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PanelPrivate *d;
};

// A member's thumbnail or name: a left press activates the member.
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    ClickableLabel(const AssetEntry &entry, int assetId, QWidget *parent = nullptr);

    const AssetEntry &entry() const { return m_entry; }
    int assetId() const { return m_assetId; }

signals:
    void clicked(int assetId);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    AssetEntry m_entry;
    int m_assetId = -1;
};

// Takes one member out of one collection.
class AssetRemoveButton : public ImageButton
{
    Q_OBJECT

public:
    AssetRemoveButton(int collectionId, int assetId, QWidget *parent = nullptr);

    int collectionId() const { return m_collectionId; }
    int assetId() const { return m_assetId; }

private:
    int m_collectionId = -1;
    int m_assetId = -1;
};

// Takes the items out of a layout item that is a layout, clearing nested layouts the same way,
// and deletes it; any other item is left alone.
void clearLayout(QLayoutItem *item);
// Takes every item out of the layout, clearing each as above; the layout stays.
void clearLayout(QLayout *layout);
// The live clip, image or file of an asset (at most one is set).
struct MemberAsset
{
    Qorm::ClipPtr clip;
    Qorm::ImagePtr image;
    Qorm::FilePtr file;
};
// The clip, image or file of the asset, loaded before the call returns when it is not live yet
// (database and service requests: not for the GUI thread); none for other kinds and for assets
// without one.
MemberAsset loadMemberAsset(int assetId, Qorm::AssetDataType type);
// Its entry (made on the GUI thread: entries hold pictures); invalid when there is no asset.
AssetEntry entryFor(const MemberAsset &member);
// Both of the above.
AssetEntry getEntryForAsset(int assetId, Qorm::AssetDataType type);
// A remove button for the member, without parent.
AssetRemoveButton *createRemoveButton(int collectionId, int assetId);

} // namespace AssetCollections
