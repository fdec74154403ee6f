#pragma once

#include "records/naming/StringToken.h"

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class PrefixedSpinBox;

// One chip of a name template: it shows one token and, for free text, lists and numbers, lets
// the user fill in the token's value. Texts of tokens come from users and stored templates, so
// labels show them as plain text.
class StringTokenWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StringTokenWidget(QWidget *parent = nullptr);
    ~StringTokenWidget() override;

    // A token equal to the chip's (the user format aside) changes nothing.
    void setToken(const StringToken &token);
    // With the value the user filled in.
    StringToken token() const { return m_token; }

    // Kept for callers: what the chip shows and allows does not depend on it.
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

    // Empties the value and shows the token again.
    void clear();

    // The inner editors, for tests and for the chip row's look; null when the chip holds none of
    // that kind.
    QLabel *label() const;
    QLineEdit *lineEdit() const;
    QComboBox *comboBox() const;
    PrefixedSpinBox *spinBox() const;

signals:
    // The user changed the token's value.
    void valueChanged();

public slots:
    void onSpinValueChanged(int value);
    void onComboValueChanged(int index);
    void onEditValueChanged();

private:
    enum class EditorKind { None, Label, Number, List, Text };

    static EditorKind kindFor(StringToken::TokenType type);
    void updateUI();
    void makeEditor(EditorKind kind);

    StringToken m_token;
    bool m_editable = true;
    QHBoxLayout *m_layout;
    EditorKind m_kind = EditorKind::None;
    QWidget *m_editor = nullptr;
};
