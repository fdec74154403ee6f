#pragma once

#include "ui/timeline/AbstractTimelineInterface.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class ColorGrid;
class QLineEdit;

// The small window in which the comment and colour of one log entry on the timeline are
// edited. It opens above the timeline's view and commits whenever it closes (Return, Enter,
// Escape, a finished edit or a click outside): the timeline's mark takes the result and the
// timeline announces it. It deletes itself on close.
class MarkerPopup : public QWidget
{
    Q_OBJECT
public:
    MarkerPopup(
        QWidget *parent, AbstractTimelineInterface *timeline, int markId, const QColor &colour, const QString &text);
    ~MarkerPopup() override;

    int markId() const { return m_markId; }
    ColorGrid *colorGrid() const { return m_grid; }
    QLineEdit *commentEdit() const { return m_comment; }

signals:
    void markerCommentChanged(const QString &comment, int mark_id);
    void markerColorChanged(const QColor &colour, int mark_id);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onEditingFinished();

private:
    ColorGrid *m_grid;
    QLineEdit *m_comment;
    // A timeline gone while the popup is open takes no result.
    QPointer<AbstractTimelineInterface> m_timeline;
    int m_markId;
    // A popup closed twice (a finished edit, then its queued close) commits once.
    bool m_committed = false;
};
