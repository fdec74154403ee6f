#pragma once

#include <QTextEdit>

// Multi-line plain-text entries that answer their owner like a line edit: Return or Enter ends
// the entry with editingFinished(), Ctrl+Return (Command+Return on macOS) starts a new line, and
// Tab moves the focus. WrappingTextEdit also ends the entry when the focus leaves with a changed
// text; YetAnotherWrappingTextEdit only on Return.

class WrappingTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit WrappingTextEdit(QWidget *parent = nullptr);

    // The trimmed text as of the last commit, or the text last set (untrimmed).
    QString committedText() const { return m_committed; }

public slots:
    // Shown as plain text; becomes the committed text, so no signal and no commit on leaving.
    void setText(const QString &text);

signals:
    void editingFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_committed;
};

class YetAnotherWrappingTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit YetAnotherWrappingTextEdit(QWidget *parent = nullptr);

    QString committedText() const { return m_committed; }

public slots:
    void setText(const QString &text);

signals:
    void editingFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_committed;
};
