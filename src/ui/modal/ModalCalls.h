#pragma once

#include <QMap>
#include <QMessageBox>
#include <QString>
#include <Qt>

class QAction;
class QDialog;
class QDrag;
class QMenu;
class QPoint;
class QWidget;

// The calls of a widget that run a nested event loop until the user answers: message boxes and
// drags (file dialogs and menus join them as widgets need them). Events cannot answer them, so a
// widget makes them through the object it was given, and a test gives it one that answers from
// a script. A widget that was given none uses real().
class ModalCalls
{
public:
    // A message box. The text is always plain: names in it may be users' texts.
    struct MessageBox
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        // Shown under the text when not empty.
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // Texts in place of the standard ones, by button ("Set" on OK, say).
        QMap<QMessageBox::StandardButton, QString> buttonTexts;
        QWidget *parent = nullptr;
    };

    virtual ~ModalCalls();

    // The button the user pressed; Escape or closing the box gives its escape button.
    virtual QMessageBox::StandardButton messageBox(const MessageBox &box);
    // Runs the drag (QDrag::exec) and gives the action the target took.
    virtual Qt::DropAction drag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction);
    // Shows the menu at the global position (QMenu::exec) until the user picks an action, which
    // is triggered, or closes it; the action picked, or null.
    virtual QAction *menu(QMenu *menu, const QPoint &globalPosition);
    // QFileDialog::getOpenFileName: the file chosen, or empty when the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
    // QFileDialog::getSaveFileName: the path chosen, or empty when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
    // Runs a dialog the widget made (QDialog::exec) and gives its result.
    virtual int exec(QDialog *dialog);

    // The calls that show real windows.
    static ModalCalls *real();
    // The calls given, or the real ones for null.
    static ModalCalls *orReal(ModalCalls *calls) { return calls ? calls : real(); }

    // QMessageBox::warning through the calls.
    static QMessageBox::StandardButton warning(ModalCalls *calls, QWidget *parent, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
