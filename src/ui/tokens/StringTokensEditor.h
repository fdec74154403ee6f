#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/naming/StringToken.h"

#include <QList>
#include <QWidget>

class ImageButton;
class StringTokenListWidget;
class StringTokenPropertiesWidget;

// The editor of a name template: its tokens stand as chips in a row the user reorders by
// dragging, the add button appends a token, the remove button deletes the selected one, and the
// properties panel under the row edits the selected token. Values typed into the chips are no
// part of the template.
class StringTokensEditor : public QWidget
{
    Q_OBJECT

public:
    StringTokensEditor(const QList<StringToken::TokenType> &types, QWidget *parent = nullptr);
    ~StringTokensEditor() override;

    // Shows a template; no tokensChanged().
    void setTokens(const StringTokenList &tokens);
    StringTokenList tokens() const;
    void setCustomMetadataFields(const QList<Qorm::CustomMetaDataFieldData> &fields);
    void setIncludeSDIOptions(bool include);

    StringTokenListWidget *tokenList() const { return m_list; }
    StringTokenPropertiesWidget *propertiesPanel() const { return m_panel; }
    ImageButton *addButton() const { return m_add; }
    ImageButton *removeButton() const { return m_remove; }

signals:
    // A token was added, removed, moved or edited in the panel.
    void tokensChanged();

public slots:
    void onSelectionChanged(StringToken token);
    void onLayoutChanged();
    void onPropertiesEdited(const StringToken &token);
    void onAdd(bool checked);
    void onRemove(bool checked);

private:
    StringTokenListWidget *m_list;
    StringTokenPropertiesWidget *m_panel;
    ImageButton *m_add;
    ImageButton *m_remove;
};
