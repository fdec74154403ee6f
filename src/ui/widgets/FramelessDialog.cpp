/*
 * Gives a dialog without a window frame a title widget that shows the window title and moves the
 * dialog when dragged. One filter object watches both widgets: title changes on the dialog are
 * copied to the label, and mouse events on the title widget become moves.
 */
#include "ui/widgets/FramelessDialog.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

class FramelessDialog::FramelessDialogPrivate : public QObject
{
public:
    // Being a child of the dialog, the filter is deleted with it.
    explicit FramelessDialogPrivate(FramelessDialog *owner)
        : QObject(owner)
        , dialog(owner)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == dialog) {
            if (event->type() == QEvent::WindowTitleChange) {
                if (auto *label = qobject_cast<QLabel *>(title))
                    label->setText(dialog->windowTitle());
            }
            return false;
        }
        if (watched == title) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                pressPosition = static_cast<QMouseEvent *>(event)->localPos().toPoint();
                return true;
            case QEvent::MouseMove: {
                const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
                // Positions are relative to the title widget, which moves along with the dialog,
                // so the press point stays valid throughout. Pressed at (10, 5) and now at (14,
                // 5), the dialog moves 4 pixels right.
                dialog->move(dialog->pos() + (position - pressPosition));
                return true;
            }
            case QEvent::MouseButtonRelease:
                return true;
            default:
                return false;
            }
        }
        return false;
    }

    QWidget *title = nullptr;
    FramelessDialog *dialog;
    QPoint pressPosition;
};

FramelessDialog::FramelessDialog(QWidget *)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , d(new FramelessDialogPrivate(this))
{
    installEventFilter(d);
}

FramelessDialog::~FramelessDialog() = default;

void FramelessDialog::setTitleUI(QWidget *title)
{
    // The widget must not be null, as the filter is installed on it below.
    d->title = title;
    if (auto *label = qobject_cast<QLabel *>(title)) {
        // Window titles are plain text.
        label->setTextFormat(Qt::PlainText);
        // The filter sees only later changes, so a title set earlier is copied here.
        label->setText(windowTitle());
    }
    title->installEventFilter(d);
}

QWidget *FramelessDialog::titleUI() const
{
    return d->title;
}
