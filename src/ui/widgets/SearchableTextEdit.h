#pragma once

#include <QWidget>

class QTextEdit;
class WrappingTextEdit;
class YetAnotherWrappingTextEdit;

namespace SearchableText {
class FindBar;
}

// A wrapping text edit under a find bar that starts hidden: Ctrl+F (Command+F on macOS) shows
// or hides it; the text typed in its field is marked in the text and counted below, and the
// buttons or Ctrl+Shift+< and Ctrl+Shift+> select the previous or next match. Closing the bar
// leaves the last marks in the text until the next search.
class SearchableTextEdit : public QWidget
{
    Q_OBJECT
public:
    explicit SearchableTextEdit(QWidget *parent = nullptr);
    ~SearchableTextEdit() override;

    WrappingTextEdit *textEdit() const;
    void setText(const QString &text);
    QString toText() const;

    void toggleFindUI();
    // Neither moves the focus nor renews the marks.
    void showUI(bool show);
    // Marks the find field's text while the bar is shown (nothing otherwise), then counts.
    void updateHighlight();
    // Counts the find field's text in the text, overlapping matches too.
    void updateCount();

public slots:
    void onFindTextChanged(const QString &text);
    void onTextEditContentChanged();
    void onHighlightChanged();
    void onFindNext();
    void onFindPrev();
    void onClose();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    WrappingTextEdit *m_edit;
    SearchableText::FindBar *m_bar;
};

// The same, on a text edit that commits only on Return, for owners that take the focus
// themselves: closing the bar takes the marks away, opening it shows the last search again,
// and the focus given to the widget goes on to its text edit.
class YetAnotherSearchableTextEdit : public QWidget
{
    Q_OBJECT
public:
    explicit YetAnotherSearchableTextEdit(QWidget *parent = nullptr);
    ~YetAnotherSearchableTextEdit() override;

    YetAnotherWrappingTextEdit *textEdit() const;
    void setText(const QString &text);
    QString toText() const;

    void toggleFindUI();
    void showUI(bool show);
    void updateHighlight();
    void updateCount();

public slots:
    void onFindTextChanged(const QString &text);
    void onTextEditContentChanged();
    void onHighlightChanged();
    void onFindNext();
    void onFindPrev();
    void onClose();

signals:
    void editingFinished();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    YetAnotherWrappingTextEdit *m_edit;
    SearchableText::FindBar *m_bar;
};
