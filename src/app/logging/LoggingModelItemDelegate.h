#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"
#include "ui/widgets/MarkerHandlePainter.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class CustomUIWidget;
class QTextLayout;

namespace Logging {

class LogListEntry;
class LoggingModel;

// Paints and edits the cells of the log table. The thumbnail, colour and rating cells are drawn
// here; rows whose rating is in the highlight list get coloured lines along their cells, and the
// highlighted entry is told to the style as a read-only item. Every edit becomes "Update Log"
// commands on the application's undo stack: for each selected entry when the edited row is one
// of them (several in one "Update Logs" undo step), otherwise for the edited row alone. The
// selection is read from the process's log list. GUI thread only.
class LoggingModelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit LoggingModelItemDelegate(QObject *parent);
    ~LoggingModelItemDelegate() override;

    void setAspectRatio(Media::AspectRatio aspectRatio);
    Media::AspectRatio aspectRatio() const { return m_aspectRatio; }
    // The size a picture is shown at in a thumbnail cell of that size.
    QSize pictureSize(const QSize &cell) const;
    // The ratings whose rows get the rating lines; the view repaints on its own.
    void setHighlightRows(QList<int> ratings);
    QList<int> highlightRows() const { return m_highlightRatings; }
    // A local id, -1 for none. Does not repaint: the model's updateDataForEntry does.
    void highlightEntry(int id);
    int highlightedEntry() const { return m_highlightedEntry; }
    // On at first. Off, an edit or rating change with several rows selected is dropped.
    void setBatchUpdateEnabled(bool enabled);
    bool batchUpdateEnabled() const { return m_batchUpdates; }
    // Asked once before in or out points change; false leaves everything as it was. The panel
    // installs its question; without one (or with an empty function) every change is allowed.
    void setTimeChangeConfirmation(std::function<bool()> confirm);
    // Told (title and text) when a finished time entry does not fit its entry: outside the
    // clip's times, or on the wrong side of the other point. Nothing changes then; entries
    // refused while the user is still typing are not told. Without one the refusal is silent.
    void setRefusalNotice(std::function<void(const QString &, const QString &)> notice);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // Where a click on a rating cell counts: the rating picture, 6 pixels wider on each side.
    virtual QRect hitRect(const QRect &rect) const;
    virtual void paintItemBackground(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The rating lines along the top and bottom of the cell of a highlighted rating.
    void paintHiglight(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The custom-field editors made so far; entries whose editor is gone read as null.
    const QList<QPointer<CustomUIWidget>> &customEditors() const { return m_customEditors; }

public slots:
    // Commits the editor that sent the signal (a custom-field editor commits its widget).
    void emitCommitData();
    // As emitCommitData, then closes that editor.
    void emitCommitDataAndClose();

private:
    // The entries an edit of the entry applies to: the selection when the entry is part of it,
    // else the entry alone; empty when the edit is to be dropped.
    QList<LogListEntry> targets(const LogListEntry &edited) const;
    QWidget *senderEditor() const;
    // Empty when the time may become the column's point of every target; else what to tell.
    QString refusal(
        LoggingModel *model, int column, const Media::Timecode &point, const QList<LogListEntry> &entries) const;

    mutable QList<QPointer<CustomUIWidget>> m_customEditors;
    Media::AspectRatio m_aspectRatio;
    QList<int> m_highlightRatings;
    int m_highlightedEntry = -1;
    bool m_batchUpdates = true;
    std::function<bool()> m_confirmTimeChange;
    std::function<void(const QString &, const QString &)> m_refusalNotice;
    // A commit that comes from a keystroke in an open time editor rather than from finishing it.
    bool m_typing = false;
    // The refusal told last, so that the editor's commit on losing the focus to the message
    // does not tell it again.
    mutable QPointer<QWidget> m_toldEditor;
    mutable Media::Timecode m_toldPoint;
    MarkerHandlePainter m_handlePainter;
};

// Lays the text out in lines of the width, one under the other; the widest line's natural
// width and the lines' total height.
QSizeF doTextLayout(QTextLayout &layout, int lineWidth);
// The size of the text laid out at the rectangle's width, widened by the focus frame's margins,
// as a rectangle at (0, 0). The painter is not used.
QRect textRectangle(QPainter *painter, const QRect &rect, const QFont &font, const QString &text);
// The first live custom-field editor whose widget is the editor; null when none.
CustomUIWidget *customWidgetForEditor(QWidget *editor, const QList<QPointer<CustomUIWidget>> &editors);

} // namespace Logging
