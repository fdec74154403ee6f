#pragma once

#include "media/core/AspectRatio.h"

#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>

namespace Qorm {

// The item delegate of the lists and tables that show sequences, archive jobs and proxy
// downloads: one column may be drawn as a thumbnail (the picture at the delegate's aspect ratio
// with status icons and a caption), one as a status text above a progress bar; every other cell
// is the styled delegate's.
//
// Roles read: display (status text), decoration (thumbnail pixmap), foreground (status text
// colour), Qt::UserRole (progress in percent), Qt::UserRole + 12 (status icon flags) and
// Qt::UserRole + 15 (caption).
class ModelItemDelegate : public QStyledItemDelegate
{
public:
    static constexpr int ProgressRole = Qt::UserRole;
    static constexpr int StatusFlagsRole = Qt::UserRole + 12;
    static constexpr int CaptionRole = Qt::UserRole + 15;

    explicit ModelItemDelegate(QObject *parent = nullptr);
    ~ModelItemDelegate() override;

    // -1: no such column.
    void setStatusColumn(int column) { m_statusColumn = column; }
    void setThumbnailColumn(int column) { m_thumbnailColumn = column; }
    void setShowStatusIcons(bool show) { m_showStatusIcons = show; }
    // The unset ratio keeps the picture's own.
    void setAspectRatio(const Media::AspectRatio &ratio) { m_aspectRatio = ratio; }
    Media::AspectRatio aspectRatio() const { return m_aspectRatio; }
    // The size a picture is shown at in a thumbnail cell of that size: what its rows' pictures
    // are read to fit.
    QSize pictureSize(const QSize &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintThumbnail(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintStatus(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, int progress) const;

    int m_statusColumn = -1;
    int m_thumbnailColumn = -1;
    bool m_showStatusIcons = true;
    Media::AspectRatio m_aspectRatio;
    QPixmap m_backgroundLeft;
    QPixmap m_backgroundMiddle;
    QPixmap m_backgroundRight;
    QPixmap m_foregroundLeft;
    QPixmap m_foregroundMiddle;
    QPixmap m_foregroundRight;
};

} // namespace Qorm
