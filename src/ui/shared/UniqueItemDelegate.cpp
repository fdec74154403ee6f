#include "UniqueItemDelegate.h"
#include "UniqueItemDelegateImp.h"

#include "LibraryLogging.h"
#include "WarningIcon.h"

#include "util/core/CheckedConnect.h"

#include <QAbstractItemModel>

namespace {
const int gCheckDelay = 500;
}

UniqueItemDelegate *UniqueItemDelegate::create(QObject *parent)
{
    return new UniqueItemDelegateImp(parent);
}

UniqueItemDelegate::UniqueItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

UniqueItemDelegateImp::UniqueItemDelegateImp(QObject *parent)
    : UniqueItemDelegate(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(gCheckDelay);
    connect(&m_timer, &QTimer::timeout, this, &UniqueItemDelegateImp::onCheckName);
}

QWidget *UniqueItemDelegateImp::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.isValid()) {
        const QAbstractItemModel *model = index.model();
        m_name = model->data(index, Qt::DisplayRole).toString();
        m_names.clear();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (row != index.row())
                m_names << model->data(model->index(row, 0), Qt::DisplayRole).toString();
        }
        qCDebug(lcLibrary) << "MyItemDelegate::createEditor names:" << m_names;
        qCDebug(lcLibrary) << "name:" << m_name;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor)
        return editor;
    checked_connect(editor, SIGNAL(textEdited(QString)), this, SLOT(onNameEdited(QString)));
    editor->setAccessibleName(tr("Name"));
    auto *warning = new WarningIcon(editor);
    warning->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_warning = warning;
    m_timer.start();
    return editor;
}

void UniqueItemDelegateImp::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.isValid() && !validationText().isEmpty())
        return;
    qCDebug(lcLibrary) << "set data" << m_name;
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString UniqueItemDelegateImp::validationText() const
{
    if (m_names.contains(m_name, Qt::CaseInsensitive))
        return tr("Name is already in use");
    if (m_name.isEmpty())
        return tr("Name cannot be empty");
    return QString();
}

void UniqueItemDelegateImp::onNameEdited(const QString &name)
{
    m_name = name;
    m_timer.start();
}

void UniqueItemDelegateImp::onCheckName()
{
    if (m_warning)
        m_warning->setMessage(validationText());
}
