/*
 * Opens the real windows behind a widget's blocking calls: the virtual methods run Qt's nested
 * loops and hand back the user's answer, the message box being built from a plain description.
 * warning() fills such a description and sends it through the virtual messageBox(), so a
 * substitute object answers warnings too.
 */
#include "ui/modal/ModalCalls.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>

ModalCalls::~ModalCalls() = default;

QMessageBox::StandardButton ModalCalls::messageBox(const MessageBox &box)
{
    QMessageBox dialog(box.icon, box.title, box.text, box.buttons, box.parent);
    dialog.setTextFormat(Qt::PlainText);
    if (!box.informativeText.isEmpty()) {
        dialog.setInformativeText(box.informativeText);
        // Plain too: the box would take text that looks like markup as rich text.
        if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
            // The label exists only after setInformativeText(), so it is looked up here and given
            // the text again under the plain format.
            label->setTextFormat(Qt::PlainText);
            label->setText(box.informativeText);
        }
    }
    for (auto text = box.buttonTexts.cbegin(); text != box.buttonTexts.cend(); ++text) {
        // button() is null for a button the box does not have, so a text for it is ignored.
        if (QAbstractButton *button = dialog.button(text.key()))
            button->setText(text.value());
    }
    if (box.defaultButton != QMessageBox::NoButton)
        dialog.setDefaultButton(box.defaultButton);
    // On -1 no button was chosen; the caller gets Cancel even when box.buttons lacks it.
    if (dialog.exec() == -1)
        return QMessageBox::Cancel;
    return dialog.standardButton(dialog.clickedButton());
}

Qt::DropAction ModalCalls::drag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    return drag->exec(supported, defaultAction);
}

QAction *ModalCalls::menu(QMenu *menu, const QPoint &globalPosition)
{
    return menu->exec(globalPosition);
}

QString ModalCalls::openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString ModalCalls::saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

int ModalCalls::exec(QDialog *dialog)
{
    return dialog->exec();
}

ModalCalls *ModalCalls::real()
{
    // Made on the first call and shared by its callers, who must not delete it.
    static ModalCalls calls;
    return &calls;
}

QMessageBox::StandardButton ModalCalls::warning(ModalCalls *calls, QWidget *parent, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    MessageBox box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    box.parent = parent;
    return orReal(calls)->messageBox(box);
}
