/*
 * Keeps a row of token chips, a properties panel and two buttons in step. The row holds the
 * template: tokens() reads it from there, and the panel only shows the selected token. A selection
 * goes from the row to the panel, and an edit comes back from the panel into the selected chip.
 * Adding, removing, moving and editing tokens all end in tokensChanged().
 */
#include "ui/tokens/StringTokensEditor.h"

#include "ui/tokens/StringTokenListWidget.h"
#include "ui/tokens/StringTokenPropertiesWidget.h"
#include "ui/tokens/StringTokenWidget.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/CheckedConnect.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// One name gives four pictures: "add" loads :/buttons/add and the same path with _hover, _on and
// _disabled. They are set as properties by name, so the compiler does not notice a name that
// ImageButton does not know.
ImageButton *pictureButton(const QString &name, QWidget *parent)
{
    auto *button = new ImageButton(parent);
    button->setCheckable(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
    const QString base = QStringLiteral(":/buttons/") + name;
    button->setProperty("image", QPixmap(base));
    button->setProperty("hoverImage", QPixmap(base + QStringLiteral("_hover")));
    button->setProperty("pressedImage", QPixmap(base + QStringLiteral("_on")));
    button->setProperty("disabledImage", QPixmap(base + QStringLiteral("_disabled")));
    return button;
}

} // namespace

StringTokensEditor::StringTokensEditor(const QList<StringToken::TokenType> &types, QWidget *parent)
    : QWidget(parent)
    , m_list(new StringTokenListWidget(this))
    , m_panel(new StringTokenPropertiesWidget(types, this))
    , m_add(pictureButton(QStringLiteral("add"), this))
    , m_remove(pictureButton(QStringLiteral("remove"), this))
{
    m_add->setAccessibleName(tr("Add token"));
    m_remove->setAccessibleName(tr("Remove token"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    row->addLayout(buttons, 0);
    outer->addLayout(row, 0);
    outer->addWidget(m_panel, 0);

    // The signatures are text that Qt compares at run time: a renamed slot or a changed argument
    // type still compiles. A const reference counts as the plain type, so onPropertiesEdited(const
    // StringToken &) matches.
    checked_connect(m_list, SIGNAL(selectionChanged(StringToken)), this, SLOT(onSelectionChanged(StringToken)));
    checked_connect(m_list, SIGNAL(layoutChanged()), this, SLOT(onLayoutChanged()));
    checked_connect(m_panel, SIGNAL(tokenPropertiesEdited(StringToken)), this, SLOT(onPropertiesEdited(StringToken)));
    checked_connect(m_add, SIGNAL(clicked(bool)), this, SLOT(onAdd(bool)));
    checked_connect(m_remove, SIGNAL(clicked(bool)), this, SLOT(onRemove(bool)));
}

StringTokensEditor::~StringTokensEditor() = default;

void StringTokensEditor::setTokens(const StringTokenList &tokens)
{
    // The user format that a metadata token brings along is replaced by the panel's, so tokens()
    // may later return another format than the one passed in.
    StringTokenList shown = tokens;
    for (StringToken &token : shown) {
        if (token.insertType() == StringToken::Metadata)
            token.setUserFormat(m_panel->metadataUserFormat(token));
    }
    m_list->setTokens(shown);
    // Called directly, so that the panel and the remove button fit the new row even if the row
    // reports no change of selection. The argument is ignored.
    onSelectionChanged(StringToken());
}

StringTokenList StringTokensEditor::tokens() const
{
    return m_list->tokens();
}

void StringTokensEditor::setCustomMetadataFields(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    m_panel->setCustomMetadataFields(fields);
}

void StringTokensEditor::setIncludeSDIOptions(bool include)
{
    m_panel->setIncludeSDIOptions(include);
}

void StringTokensEditor::onSelectionChanged(StringToken)
{
    // The row is asked: the report may be older than the row's state.
    const StringToken token = m_list->currentToken();
    m_panel->setToken(token);
    // An invalid token stands for no selection: there is nothing to edit or remove then.
    const bool shown = token.insertType() != StringToken::Invalid;
    m_panel->setVisible(shown);
    m_remove->setEnabled(shown);
}

void StringTokensEditor::onLayoutChanged()
{
    emit tokensChanged();
}

void StringTokensEditor::onPropertiesEdited(const StringToken &token)
{
    // The edit goes to the chip that is selected now; without one no chip changes.
    if (StringTokenWidget *chip = m_list->currentSelectedTokenWidget())
        chip->setToken(token);
    m_list->updateSpacing();
    emit tokensChanged();
}

void StringTokensEditor::onAdd(bool)
{
    // The number comes from the length of the row, not from the labels in use: with two tokens
    // there, the new one reads "LABEL 3".
    const int count = m_list->count();
    m_list->addToken(StringToken::fixedText(QStringLiteral("LABEL %1").arg(count + 1)));
    m_list->setCurrentIndex(m_list->count() - 1);
    emit tokensChanged();
}

void StringTokensEditor::onRemove(bool)
{
    const int index = m_list->currentIndex();
    if (index != -1) {
        m_list->removeToken(index);
        // The token that moved into the gap is selected, or the new last one: removing index 2 of
        // three gives qMin(2, 1) = 1. Removing the only token gives -1, no selection.
        m_list->setCurrentIndex(qMin(index, m_list->count() - 1));
    }
    emit tokensChanged();
}
