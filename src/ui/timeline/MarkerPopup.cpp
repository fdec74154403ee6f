/*
 * Puts a colour grid above a one-line comment field and hands the edited values back from
 * closeEvent. The finished signals of both editors and the Return, Enter and Escape keys lead to
 * close(), so the commit sits in one place. The result goes straight to the timeline through
 * updateLogEntry, then out as signals that the constructor chains to the timeline's own.
 */
#include "ui/timeline/MarkerPopup.h"

#include "interchange/nle/NLE.h"
#include "ui/widgets/ColorGrid.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

MarkerPopup::MarkerPopup(
    QWidget *parent, AbstractTimelineInterface *timeline, int markId, const QColor &colour, const QString &text)
    : QWidget(parent, Qt::Popup)
    , m_timeline(timeline)
    , m_markId(markId)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new ColorGrid(this, 1, 10);
    m_grid->setColors(NLE::markerColours());
    m_grid->setColor(colour);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("markerComment"));
    m_comment->setAccessibleName(tr("Comment"));
    connect(m_grid, &ColorGrid::editingFinished, this, &MarkerPopup::onEditingFinished);
    connect(m_comment, &QLineEdit::editingFinished, this, &MarkerPopup::onEditingFinished);
    if (timeline) {
        connect(this, &MarkerPopup::markerCommentChanged, timeline, &AbstractTimelineInterface::markerCommentChanged);
        connect(this, &MarkerPopup::markerColorChanged, timeline, &AbstractTimelineInterface::markerColorChanged);
    }
    m_comment->setMaximumHeight(50);
    m_comment->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_comment->setText(text);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_grid);
    layout->addWidget(m_comment);
    adjustSize();
    m_comment->setFocus();
}

MarkerPopup::~MarkerPopup() = default;

void MarkerPopup::onEditingFinished()
{
    // The slot runs inside the editor's own signal, and closing leads to deletion of the popup and
    // its children. The zero timer lets the editor finish first, and is dropped if the popup goes
    // before it fires.
    QTimer::singleShot(0, this, &QWidget::close);
}

void MarkerPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MarkerPopup::closeEvent(QCloseEvent *event)
{
    if (!m_committed) {
        // Set before the calls below, so a close they trigger does not commit again.
        m_committed = true;
        const QColor colour = m_grid->color();
        const QString text = m_comment->text();
        if (m_timeline)
            m_timeline->updateLogEntry(m_markId, text, colour);
        // An invalid colour is not announced; the comment is sent even when it is empty or
        // unchanged.
        if (colour.isValid())
            emit markerColorChanged(colour, m_markId);
        emit markerCommentChanged(text, m_markId);
    }
    event->accept();
}
