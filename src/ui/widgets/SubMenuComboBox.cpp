#include "ui/widgets/SubMenuComboBox.h"

#include "LibraryLogging.h"
#include "ui/modal/ModalCalls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>

SubMenuComboBox::SubMenuComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

SubMenuComboBox::~SubMenuComboBox() = default;

void SubMenuComboBox::setModalCalls(ModalCalls *calls)
{
    m_calls = calls;
}

QMenu *SubMenuComboBox::buildMenu(QWidget *parent, const QModelIndex &parentIndex, const QString &title)
{
    auto *menu = new QMenu(title, parent);
    menu->installEventFilter(this);
    QAbstractItemModel *itemModel = model();
    // The count is read again after every row: a model may change while the menu is built.
    for (int row = 0; row < itemModel->rowCount(parentIndex); ++row) {
        const QModelIndex index = itemModel->index(row, modelColumn(), parentIndex);
        if (!index.isValid())
            continue;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (itemModel->hasChildren(index)) {
            menu->addMenu(buildMenu(menu, index, text));
        } else {
            QAction *action = menu->addAction(text);
            m_entries.insert(action, QPersistentModelIndex(index));
        }
    }
    return menu;
}

void SubMenuComboBox::showPopup()
{
    m_entries.clear();
    // The whole tree is offered, whatever the root index.
    m_menu = buildMenu(this, QModelIndex(), QString());
    m_menu->setFixedWidth(width());
    QMenu *menu = m_menu;
    QAction *chosen = ModalCalls::orReal(m_calls)->menu(menu, mapToGlobal(QPoint(0, height() - 1)));
    qCDebug(lcLibrary) << "action:" << chosen;
    if (chosen && m_entries.contains(chosen)) {
        const QString text = chosen->text();
        qCDebug(lcLibrary) << "text:" << text;
        QModelIndex index = m_entries.value(chosen);
        if (!index.isValid()) {
            // The item went away while the menu was open: the first item of that text.
            const QModelIndexList hits = model()->match(model()->index(0, 0), Qt::DisplayRole, text, 1,
                Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive);
            index = hits.isEmpty() ? QModelIndex() : hits.first();
        }
        if (index.isValid()) {
            qCDebug(lcLibrary) << "match:" << index << index.data(Qt::DisplayRole).toString();
            setRootModelIndex(index.parent());
            setCurrentIndex(index.row());
            emit activated(index.row());
        }
    }
    if (m_menu == menu)
        endMenu();
}

void SubMenuComboBox::hidePopup()
{
    if (m_menu)
        endMenu();
}

void SubMenuComboBox::endMenu()
{
    m_entries.clear();
    QMenu *menu = m_menu;
    m_menu = nullptr;
    menu->close();
    menu->deleteLater();
}

bool SubMenuComboBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *menu = qobject_cast<QMenu *>(watched);
    if (menu && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        if (QAction *active = menu->activeAction()) {
            qCDebug(lcLibrary) << "action:" << active->text();
            QApplication::clipboard()->setText(active->text(), QClipboard::Clipboard);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
