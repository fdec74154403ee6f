/*
 * Shows a custom field as a text label that turns into an editor when clicked or focused, and back
 * again when the edit ends. The committed value is the shared state: setValue() and
 * onValueChanged() write it, the label and value() read it, and Escape puts it back into the
 * editor. An edit ends through the editor's own signal, through the event filter on focus loss, or
 * through the application's focus signal for searchable text edits; all three meet in
 * onValueChanged(), which reports a change once. Types such as booleans and colours have no label
 * and keep the editor in view.
 */
#include "ui/customui/CustomUIStackedWidget.h"

#include "LibraryLogging.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/widgets/SearchableTextEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTime>
#include <QUrl>

namespace {

const int gEditorPage = 0;
const int gLabelPage = 1;

bool isList(const QVariant &value)
{
    return value.type() == QVariant::StringList || value.type() == QVariant::List;
}

// No value and a null one (a null date, say) are the same to a user.
bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// An invalid value and a null date compare equal, so leaving an untouched empty date editor
// reports no change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    return a == b;
}

QString joined(const QVariant &value)
{
    return value.toStringList().join(QStringLiteral(", "));
}

} // namespace

CustomUIStackedWidget *CustomUIStackedWidget::createFor(const Qorm::CustomField &field, bool searchable)
{
    CustomUIWidget *editor = CustomUIWidget::createFor(field, searchable);
    if (!editor)
        return nullptr;
    return new CustomUIStackedWidget(editor, field, searchable);
}

CustomUIStackedWidget *CustomUIStackedWidget::createFor(QMetaType::Type type)
{
    CustomUIWidget *editor = CustomUIWidget::createFor(int(type), false);
    if (!editor)
        return nullptr;
    return new CustomUIStackedWidget(editor, type);
}

CustomUIStackedWidget *CustomUIStackedWidget::createFor(int type)
{
    // The cast picks the QMetaType::Type overload; a plain int would make this call itself without
    // end.
    return createFor(QMetaType::Type(type));
}

CustomUIStackedWidget::CustomUIStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

CustomUIStackedWidget::CustomUIStackedWidget(CustomUIWidget *editor, const Qorm::CustomField &field, bool searchable)
    : QStackedWidget(nullptr)
    , m_field(field)
    , m_editor(editor)
{
    setFocusPolicy(Qt::TabFocus);
    // The event filter does not commit when this editor loses the focus, so the focus changes of
    // the whole application are watched instead.
    if (searchable && qobject_cast<YetAnotherSearchableTextEdit *>(editor->widget()))
        connect(qApp, &QApplication::focusChanged, this, &CustomUIStackedWidget::onFocusChanged);
    init(QMetaType::Type(int(field.type())));
}

CustomUIStackedWidget::CustomUIStackedWidget(CustomUIWidget *editor, QMetaType::Type type)
    : QStackedWidget(nullptr)
    , m_editor(editor)
{
    setFocusPolicy(Qt::TabFocus);
    init(type);
}

CustomUIStackedWidget::~CustomUIStackedWidget()
{
    // The pages go with the parent tree; the editor would only follow on the next event-loop
    // turn, after its widget.
    if (m_editor) {
        // The filter and the connections go first, so that events and signals of the teardown do
        // not reach this object.
        if (QWidget *widget = m_editor->widget())
            widget->removeEventFilter(this);
        m_editor->disconnect(this);
        delete m_editor.data();
    }
}

void CustomUIStackedWidget::init(QMetaType::Type type)
{
    m_type = type;
    switch (int(type)) {
    // No label for these: the editor is the only page, and the switches to the label do nothing.
    case QMetaType::Bool:
    case QMetaType::QVariantMap:
    case QMetaType::QColor:
        break;
    case QMetaType::QUrl:
        // Only the link is markup; what it opens is checked when it is clicked.
        m_label = new QLabel;
        m_label->setTextFormat(Qt::RichText);
        connect(m_label, &QLabel::linkActivated, this, &CustomUIStackedWidget::openLink);
        break;
    default:
        // Users' values are text, never markup.
        m_label = new QLabel;
        m_label->setTextFormat(Qt::PlainText);
        break;
    }
    if (m_label) {
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_label->setMinimumHeight(25);
    }
    QWidget *editorWidget = m_editor ? m_editor->widget() : nullptr;
    if (editorWidget)
        insertWidget(gEditorPage, editorWidget);
    if (m_label) {
        addWidget(m_label);
        setCurrentWidget(m_label);
        m_label->setText(QStringLiteral("test"));
        if (editorWidget)
            editorWidget->installEventFilter(this);
    }
    if (m_editor)
        connect(m_editor, &CustomUIWidget::valueChanged, this, &CustomUIStackedWidget::onValueChanged);
}

void CustomUIStackedWidget::showCommittedValue()
{
    if (!m_editor)
        return;
    // Off during the set, so that putting a value in is not taken for an edit and committed or
    // reported.
    disconnect(m_editor, &CustomUIWidget::valueChanged, this, &CustomUIStackedWidget::onValueChanged);
    m_editor->setValue(m_value);
    connect(m_editor, &CustomUIWidget::valueChanged, this, &CustomUIStackedWidget::onValueChanged);
}

void CustomUIStackedWidget::setValue(const QVariant &value)
{
    if (!m_editor)
        return;
    // The order matters: showCommittedValue() reads m_value, and the label of a combo box is read
    // from the editor, which must hold the new value by then.
    m_value = value;
    showCommittedValue();
    updateLabel();
}

QVariant CustomUIStackedWidget::value() const
{
    return m_value;
}

QVariant CustomUIStackedWidget::labelValue() const
{
    if (m_editor && qobject_cast<QComboBox *>(m_editor->widget()))
        return m_editor->labelValue();
    return m_value;
}

QString CustomUIStackedWidget::displayText() const
{
    if (m_label)
        return m_label->text();
    return m_editor ? m_editor->value().toString() : QString();
}

void CustomUIStackedWidget::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    switchToLabel();
    if (m_editor)
        m_editor->setEnabled(!readOnly);
}

void CustomUIStackedWidget::switchToLabel()
{
    if (m_label)
        setCurrentWidget(m_label);
}

void CustomUIStackedWidget::switchToEditor()
{
    QWidget *editorWidget = m_editor ? m_editor->widget() : nullptr;
    if (!editorWidget)
        return;
    setCurrentWidget(editorWidget);
    editorWidget->setFocus();
}

void CustomUIStackedWidget::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    updateLabel();
}

void CustomUIStackedWidget::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    updateLabel();
}

void CustomUIStackedWidget::setAlignment(Qt::Alignment alignment)
{
    if (m_label)
        m_label->setAlignment(alignment);
}

void CustomUIStackedWidget::setDefaults(const QList<QVariant> &defaults)
{
    if (m_editor)
        m_editor->setDefaults(defaults);
}

void CustomUIStackedWidget::restoreOriginalValue()
{
    showCommittedValue();
    updateLabel();
}

// The type given at construction picks the case, not the type the value happens to have. The
// display format means different things by case: for numbers and strings it is a %1 pattern, so
// "%1 mm" and 35 give "35 mm"; for dates and times it is a Qt date pattern such as yyyy-MM-dd, and
// without one the system's long format is used.
QString CustomUIStackedWidget::labelText() const
{
    const QVariant source
        = m_editor && qobject_cast<QComboBox *>(m_editor->widget()) ? m_editor->labelValue() : m_value;
    if (!source.isValid() || source.isNull())
        return QString();
    switch (int(m_type)) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::QString: {
        const QString text = isList(source) ? joined(source) : source.toString();
        return m_displayFormat.isEmpty() ? text : m_displayFormat.arg(text);
    }
    case QMetaType::QStringList:
        // A single string is shown as it stands; a list of a and b becomes "a, b".
        if (source.type() == QVariant::String)
            return source.toString();
        return isList(source) ? joined(source) : QString();
    case QMetaType::QDate: {
        const QDate date = source.toDate();
        if (!date.isValid())
            return QString();
        return m_displayFormat.isEmpty() ? QLocale::system().toString(date, QLocale::LongFormat)
                                         : date.toString(m_displayFormat);
    }
    case QMetaType::QTime: {
        const QTime time = source.toTime();
        if (!time.isValid())
            return QString();
        return m_displayFormat.isEmpty() ? QLocale::system().toString(time, QLocale::LongFormat)
                                         : time.toString(m_displayFormat);
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = source.toDateTime();
        if (!dateTime.isValid())
            return QString();
        // Shown in the user's time zone: noon UTC reads 14:00 at UTC+2.
        const QDateTime local = dateTime.toLocalTime();
        return m_displayFormat.isEmpty() ? QLocale::system().toString(local, QLocale::LongFormat)
                                         : local.toString(m_displayFormat);
    }
    case QMetaType::QUrl: {
        const QString text = source.toString();
        if (text.isEmpty())
            return QString();
        const QString link = text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text;
        // Both parts are escaped, so quotes and angle brackets in the value stay text. The
        // two-argument arg() fills both places in one pass; with chained calls, the %2 of a %2F in
        // the link would be taken for a place marker.
        return QStringLiteral("<a style=\"color: rgb(187,187,187);\" href=\"%1\">%2</a>")
            .arg(link.toHtmlEscaped(), text.toHtmlEscaped());
    }
    default:
        return QString();
    }
}

void CustomUIStackedWidget::updateLabel()
{
    if (!m_label)
        return;
    QString text = labelText();
    if (!m_suffix.isEmpty())
        text = QStringLiteral("%1 %2").arg(text, m_suffix);
    m_label->setText(text);
}

bool CustomUIStackedWidget::isLinkOpened(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Any other scheme, file among them, is refused; so is a link with no scheme.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void CustomUIStackedWidget::openLink(const QString &link)
{
    const QUrl url(link);
    if (!isLinkOpened(url)) {
        qCWarning(lcLibrary) << "CustomUIStackedWidget: not opening a link of scheme" << url.scheme();
        return;
    }
    QDesktopServices::openUrl(url);
}

void CustomUIStackedWidget::onValueChanged()
{
    QWidget *editorWidget = m_editor ? m_editor->widget() : nullptr;
    // Read before switchToLabel() changes the current page. With a label, a change is reported
    // only while the editor is showing; otherwise the value is taken over silently.
    const bool mayReport = !m_label || (editorWidget && currentWidget() == editorWidget);
    bool changed = false;
    if (m_editor) {
        const QVariant now = m_editor->value();
        if (!sameValue(now, m_value)) {
            qCDebug(lcLibrary) << "CustomUIStackedWidget: changed from" << m_value << "to" << now;
            // Stored before the switch to the label: hiding the editor can take its focus and
            // bring this method back through the filter, and the second pass must find no change.
            m_value = now;
            changed = true;
        }
    }
    switchToLabel();
    updateLabel();
    if (mayReport && changed)
        emit valueChanged();
}

void CustomUIStackedWidget::onFocusChanged(QWidget *old, QWidget *now)
{
    // Moves between widgets inside the stack do not end the edit; moves out of it, or to no widget
    // at all, do.
    if (old && isAncestorOf(old) && (!now || !isAncestorOf(now)))
        onValueChanged();
}

void CustomUIStackedWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_readOnly)
        return;
    QWidget *editorWidget = m_editor ? m_editor->widget() : nullptr;
    if (editorWidget) {
        setCurrentWidget(editorWidget);
        editorWidget->setFocus(Qt::MouseFocusReason);
    }
    event->accept();
}

void CustomUIStackedWidget::focusInEvent(QFocusEvent *event)
{
    QWidget *editorWidget = m_editor ? m_editor->widget() : nullptr;
    if (editorWidget) {
        setCurrentWidget(editorWidget);
        editorWidget->setFocus();
    }
    event->accept();
}

bool CustomUIStackedWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        // With the committed value back in the editor, a focus loss that follows finds nothing to
        // report.
        showCommittedValue();
        updateLabel();
        switchToLabel();
        if (QWidget *parent = widget->parentWidget())
            parent->setFocus(Qt::OtherFocusReason);
        return true;
    case QEvent::FocusOut:
    case QEvent::Hide:
        // Hiding an embedded editor, as a page switch does, does not by itself end an edit.
        if (event->type() == QEvent::Hide && !widget->isWindow())
            return false;
        if (qobject_cast<YetAnotherSearchableTextEdit *>(widget))
            return true;
        // A combo box loses the focus to its own popup; committing then would hide it under the
        // user's hand. Its choices come through valueChanged instead.
        if (qobject_cast<QComboBox *>(widget))
            return false;
        onValueChanged();
        return false;
    default:
        return false;
    }
}
