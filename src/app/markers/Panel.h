#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "model/markers/MarkerList.h"
#include "model/sequences/Sequence.h"
#include "records/logentries/Marker.h"
#include "ui/textzoom/TextZoom.h"

#include <QList>
#include <QModelIndexList>

class ModalCalls;
class QWidget;

namespace Markers {

// The table in which the user sees and edits the markers of the shown sequence. It is the
// process's marker list: the marker commands, the timeline and the shortcuts change markers
// through the MarkerList operations, which write through the markers model; only the Delete key
// and the import push commands themselves. The context menu and the import and export dialogs
// run through the modal calls the panel holds. GUI thread only.
class Panel : public MarkerList, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    // Records the host widget the panel is built on; the first instance() afterwards creates it.
    static void initialize(QWidget *host);
    // Creates the panel on the host given to initialize() and makes it the process's marker
    // list; null before initialize().
    static Panel *instance();

    // A panel on that widget; it becomes the process's marker list only through instance() or
    // MarkerList::setInstance.
    Panel(QObject *parent, QWidget *host);
    ~Panel() override;

    Qorm::SequencePtr sequence() const;
    // The selected rows in column 0, as indexes of the table.
    QModelIndexList selectedRows() const;
    void setReadOnly(bool readOnly);
    // Reloads the shown sequence's markers; true.
    bool refresh();
    // The markers go into the shown sequence as "Add Marker" commands, one undo step for the lot,
    // after fitting them to its period; the added rows end up selected. Nothing while read-only
    // or when no sequence is shown.
    void importMarkers(QList<Qorm::OldCaptureMarker> markers, AssetIO::ImportOptions options);
    // The calls that ask the user; null: real windows. Not owned.
    void setModalCalls(ModalCalls *calls);

    // MarkerList.
    int addEntry(const Markers::MarkerListEntry &entry, int id) override;
    int removeEntry() override;
    bool removeEntry(int id) override;
    Markers::MarkerListEntryList currentEntryList() const override;
    void selectEntryByID(int id) override;
    void selectEntryByDbID(int dbID) override;
    void goToPreviousEntry() override;
    void goToNextEntry() override;
    int count() const override;
    Markers::MarkerListEntry at(unsigned int row) const override;
    Markers::MarkerListEntry byID(unsigned int id) const override;
    void setTimecode(const Media::Timecode &time, int id) override;
    void setComments(const QString &comment, int id) override;
    void setColor(const QColor &color, int id) override;
    // The panel follows the template through the signal hub.
    void setCurrentTemplate(int templateId) override;
    void editComment() override;
    bool isVisible() const override;

    bool increaseFontSize() override;
    bool decreaseFontSize() override;

    class PanelPrivate;
    // The private half, for tests.
    PanelPrivate *impl() const { return d; }

public slots:
    void setSequence(Qorm::SequencePtr sequence);

private:
    PanelPrivate *d;
};

} // namespace Markers
