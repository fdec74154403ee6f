/*
 * Shows one name token through a single inner editor and keeps the token's value in step with it.
 * A new token passes through updateUI, which picks the editor kind from the insert type, rebuilds
 * the editor only when that kind changes, and fills it from the token. Edits travel the other way:
 * the editor's signal reaches a slot that writes the text into m_token and emits valueChanged if
 * it differs. m_kind and m_editor must change together, since the typed accessors cast on the
 * strength of m_kind.
 */
#include "ui/tokens/StringTokenWidget.h"

#include "ui/tokens/PrefixedSpinBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// No editor exists yet, so the typed accessors return null until updateUI first runs.
StringTokenWidget::StringTokenWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

StringTokenWidget::~StringTokenWidget() = default;

void StringTokenWidget::setToken(const StringToken &token)
{
    if (token == m_token)
        return;
    // Stored before updateUI, because filling a number box can call onSpinValueChanged at once,
    // and that slot reads and writes m_token.
    m_token = token;
    updateUI();
}

void StringTokenWidget::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    updateUI();
}

// For a list or a number, the empty value makes updateUI fall back to the default, which then
// becomes the value: a number with default "5" and range 1 to 10 goes back to 5.
void StringTokenWidget::clear()
{
    m_token.setValue(QString());
    updateUI();
}

QLabel *StringTokenWidget::label() const
{
    return m_kind == EditorKind::Label ? static_cast<QLabel *>(m_editor) : nullptr;
}

QLineEdit *StringTokenWidget::lineEdit() const
{
    return m_kind == EditorKind::Text ? static_cast<QLineEdit *>(m_editor) : nullptr;
}

QComboBox *StringTokenWidget::comboBox() const
{
    return m_kind == EditorKind::List ? static_cast<QComboBox *>(m_editor) : nullptr;
}

PrefixedSpinBox *StringTokenWidget::spinBox() const
{
    return m_kind == EditorKind::Number ? static_cast<PrefixedSpinBox *>(m_editor) : nullptr;
}

// Types that the user can't fill in share the label, so going from a time to a metadata token
// keeps the same QLabel and changes just its text.
StringTokenWidget::EditorKind StringTokenWidget::kindFor(StringToken::TokenType type)
{
    switch (type) {
    case StringToken::FreeText:
        return EditorKind::Text;
    case StringToken::AllowedValues:
        return EditorKind::List;
    case StringToken::Number:
        return EditorKind::Number;
    default:
        return EditorKind::Label;
    }
}

void StringTokenWidget::makeEditor(EditorKind kind)
{
    // Deleting the widget also takes it out of the layout and drops its connections; on the first
    // call the pointer is null and this does nothing.
    delete m_editor;
    m_editor = nullptr;
    m_kind = kind;
    switch (kind) {
    case EditorKind::Label: {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        m_editor = label;
        break;
    }
    case EditorKind::Number: {
        auto *spin = new PrefixedSpinBox(this);
        spin->setAccessibleName(tr("Number"));
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &StringTokenWidget::onSpinValueChanged);
        m_editor = spin;
        break;
    }
    case EditorKind::List: {
        auto *combo = new QComboBox(this);
        combo->setAccessibleName(tr("Choice"));
        // activated fires on a user's choice only, so refilling the list in updateUI doesn't reach
        // the slot.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, &StringTokenWidget::onComboValueChanged);
        m_editor = combo;
        break;
    }
    case EditorKind::Text: {
        auto *edit = new QLineEdit(this);
        edit->setAccessibleName(tr("Text"));
        // editingFinished comes with Return or loss of focus, not with each key or with setText.
        connect(edit, &QLineEdit::editingFinished, this, &StringTokenWidget::onEditValueChanged);
        m_editor = edit;
        break;
    }
    case EditorKind::None:
        break;
    }
    if (m_editor)
        m_layout->addWidget(m_editor);
}

void StringTokenWidget::updateUI()
{
    const EditorKind kind = kindFor(m_token.insertType());
    if (kind != m_kind)
        makeEditor(kind);

    switch (m_token.insertType()) {
    case StringToken::FreeText: {
        QLineEdit *edit = lineEdit();
        if (!m_token.value().isEmpty())
            edit->setText(m_token.value());
        else if (!m_token.defaultValue().isEmpty())
            edit->setText(m_token.defaultValue());
        m_token.setValue(edit->text());
        break;
    }
    case StringToken::FixedText:
        label()->setText(m_token.format());
        break;
    case StringToken::AllowedValues: {
        QComboBox *combo = comboBox();
        // The box is reused between list tokens, so the old entries must go before the new ones
        // are added.
        combo->clear();
        combo->addItems(m_token.allowedValues());
        QString chosen = m_token.value();
        if (chosen.isEmpty())
            chosen = m_token.defaultValue();
        combo->setCurrentText(chosen);
        m_token.setValue(chosen);
        break;
    }
    case StringToken::Number: {
        PrefixedSpinBox *spin = spinBox();
        const QString text = !m_token.value().isEmpty() ? m_token.value() : m_token.defaultValue();
        // Text that is no number reads as 0.
        const int number = text.toInt();
        // The box is connected already: a change of its value reaches onSpinValueChanged.
        spin->setRange(m_token.minimum(), m_token.maximum());
        spin->setPadding(m_token.padding());
        spin->setValue(number);
        // Read back from the box, which bounds the number: "500" with a maximum of 99 becomes 99.
        // The slot can't be relied on for this, as a new box already at 0 sends no signal when set
        // to 0.
        m_token.setValue(spin->text());
        break;
    }
    case StringToken::Time: {
        const QString shown = m_token.value();
        label()->setText(shown.isEmpty() ? m_token.format() : shown);
        break;
    }
    case StringToken::Metadata:
    case StringToken::Channel:
        label()->setText(m_token.value().isEmpty() ? m_token.userFormat() : m_token.value());
        break;
    case StringToken::AutoIncrement:
        label()->setText(m_token.counterString());
        break;
    default:
        break;
    }
}

void StringTokenWidget::onSpinValueChanged(int)
{
    PrefixedSpinBox *spin = spinBox();
    if (!spin)
        return;
    const QString text = spin->text();
    // Compares the text rather than the number, because the text is what the token stores.
    if (text == m_token.value())
        return;
    m_token.setValue(text);
    emit valueChanged();
}

void StringTokenWidget::onComboValueChanged(int)
{
    QComboBox *combo = comboBox();
    if (!combo)
        return;
    const QString text = combo->currentText();
    if (text == m_token.value())
        return;
    m_token.setValue(text);
    emit valueChanged();
}

void StringTokenWidget::onEditValueChanged()
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    // " shot " is stored as "shot"; adding only outer blanks to a stored "shot" therefore emits
    // nothing.
    const QString text = edit->text().trimmed();
    if (text == m_token.value())
        return;
    // The field keeps what the user typed, blanks included.
    m_token.setValue(text);
    emit valueChanged();
}
