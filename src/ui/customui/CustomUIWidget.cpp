#include "ui/customui/CustomUIWidget.h"

#include "LibraryLogging.h"
#include "model/custom/CustomField.h"
#include "ui/customui/CustomUIWidgets.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QWidget>

namespace {

// The field's name for assistive tools, on the widget the user types into.
void nameEditor(CustomUIWidget *editor, const QString &name)
{
    QWidget *widget = editor->widget();
    if (!widget)
        return;
    widget->setAccessibleName(name);
    if (auto *searchable = qobject_cast<YetAnotherSearchableTextEdit *>(widget))
        searchable->textEdit()->setAccessibleName(name);
}

} // namespace

CustomUIWidget::CustomUIWidget(QObject *parent)
    : QObject(parent)
{
}

CustomUIWidget::~CustomUIWidget()
{
    delete m_editor.data();
}

void CustomUIWidget::setWidget(QWidget *widget)
{
    m_editor = widget;
    if (widget)
        connect(widget, &QObject::destroyed, this, &QObject::deleteLater);
}

QWidget *CustomUIWidget::widget() const
{
    return m_editor.data();
}

CustomUIWidget *CustomUIWidget::forWidget(QWidget *widget, const QList<QPointer<CustomUIWidget>> &editors)
{
    if (!widget)
        return nullptr;
    for (const QPointer<CustomUIWidget> &editor : editors) {
        if (editor && editor->widget() == widget)
            return editor.data();
    }
    return nullptr;
}

void CustomUIWidget::setDefaults(QList<QVariant>) { }

void CustomUIWidget::setDefaults(QStringList, QStringList) { }

QStringList CustomUIWidget::defaults() const
{
    return QStringList();
}

QVariant CustomUIWidget::labelValue() const
{
    return value();
}

void CustomUIWidget::setTrimming(bool) { }

void CustomUIWidget::setEnabled(bool enabled)
{
    if (m_editor)
        m_editor->setEnabled(enabled);
}

CustomUIWidget *CustomUIWidget::createFor(const Qorm::CustomField &field, bool searchable)
{
    const int type = field.type();
    const bool multiple = field.isMultipleSelection();
    const auto attributes = field.attributes();
    CustomUIAllowedValues values;
    for (const auto &allowed : field.allowedValues())
        values << qMakePair(allowed.value(), allowed.image());

    CustomUIWidget *editor = nullptr;
    if (type == QMetaType::QString) {
        if (values.isEmpty()) {
            if (searchable)
                editor = new WrappingSearchableEditCustomUI;
            else
                editor = new WrappingEditCustomUI;
        } else if (multiple) {
            editor = new CheckListComboBoxCustomUI(values, QMetaType::QString);
        } else {
            editor = new ComboBoxCustomUI(values);
        }
    } else {
        editor = createFor(type, false);
    }
    if (!editor)
        return nullptr;
    // Read-only and write-once fields are shown, not edited, whatever their type.
    if (attributes != Qorm::CustomMetaDataFieldData::Editable)
        editor->setEnabled(false);
    nameEditor(editor, field.name());
    return editor;
}

CustomUIWidget *CustomUIWidget::createFor(QMetaType::Type type, bool relative)
{
    return createFor(int(type), relative);
}

CustomUIWidget *CustomUIWidget::createFor(int type, bool relative)
{
    switch (type) {
    case QMetaType::Bool:
        return new CheckBoxCustomUI;
    case QMetaType::Int:
        return new SpinBoxCustomUI;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // QSpinBox's int would clamp their stored values on the next edit.
        return new WideSpinBoxCustomUI(type);
    case QMetaType::Double:
        return new DoubleSpinBoxCustomUI;
    case QMetaType::QVariantMap:
        return new MetaDataTableCustomUI;
    case QMetaType::QString:
    case QMetaType::QUrl:
        return new LineEditCustomUI;
    case QMetaType::QStringList:
        if (relative)
            return new CheckListComboBoxCustomUI(CustomUIAllowedValues(), QMetaType::QStringList);
        return new ComboBoxCustomUI(CustomUIAllowedValues());
    case QMetaType::QDate:
        if (relative)
            return new RelativeDateCustomUI;
        return new DateCustomUI;
    case QMetaType::QTime:
        return new TimeCustomUI;
    case QMetaType::QDateTime:
        if (relative)
            return new RelativeDateTimeCustomUI;
        return new DateTimeCustomUI;
    case QMetaType::QColor:
        return new ColorCustomUI;
    case FileSizeType:
        return new FileSizeCustomUI;
    case UserListType:
    case GroupUserListType:
        return new UserListCustomUI;
    default:
        break;
    }
    qCWarning(lcLibrary) << "CustomUIWidget::createFor: failed to create widget for type" << type;
    return nullptr;
}
