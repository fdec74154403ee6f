#include "MarkersModel.h"

#include "ui/customui/CustomUI.h"

#include "records/logentries/Marker.h"

#include <QMimeData>

namespace Markers {

// TODO(markers model): placeholder until the model is written.
class MarkersModel::MarkersModelPrivate
{
};

MarkersModel::MarkersModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new MarkersModelPrivate)
{
}

MarkersModel::~MarkersModel()
{
    delete d;
}

void MarkersModel::setReadOnly(bool) { }
int MarkersModel::rowCount(const QModelIndex &) const
{
    return 0;
}
int MarkersModel::columnCount(const QModelIndex &) const
{
    return 4;
}
QVariant MarkersModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}
QVariant MarkersModel::data(const QModelIndex &, int) const
{
    return {};
}
bool MarkersModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}
Qt::ItemFlags MarkersModel::flags(const QModelIndex &) const
{
    return Qt::NoItemFlags;
}
QStringList MarkersModel::mimeTypes() const
{
    return {};
}
QMimeData *MarkersModel::mimeData(const QModelIndexList &) const
{
    return nullptr;
}
bool MarkersModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return false;
}
MarkerListEntry MarkersModel::entry(const QModelIndex &) const
{
    return {};
}
QList<Qorm::OldCaptureMarker> MarkersModel::allEntries() const
{
    return {};
}
QModelIndex MarkersModel::indexForEntry(int, int) const
{
    return {};
}
QModelIndex MarkersModel::indexForEntryByDatabaseID(int, int) const
{
    return {};
}
QModelIndex MarkersModel::indexForEntry(const Media::Timecode &) const
{
    return {};
}
int MarkersModel::addEntry(const MarkerListEntry &, int)
{
    return -1;
}
bool MarkersModel::removeEntry(int)
{
    return false;
}
void MarkersModel::addEntryInternal(int) { }
void MarkersModel::removeEntryInternal(int) { }
CustomModelField MarkersModel::customData(const QModelIndex &) const
{
    return {};
}
void MarkersModel::setSequence(Qorm::SequencePtr) { }

} // namespace Markers
