#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <QList>

// A line edit that shows the key combination pressed in it (modifiers alone while only they
// are held); its text cannot be typed. Keys on the ignore list leave the text as it is.
class ShortCutLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ShortCutLineEdit(QWidget *parent = nullptr);
    ~ShortCutLineEdit() override;

    // Shown in portable text form.
    void setSequence(const QKeySequence &sequence);
    // The text shown, as a key; empty when it names no key a user can press (a modifier alone).
    QKeySequence sequence() const;
    void setIgnoreKeycodes(const QList<int> &keys);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class ShortCutLineEditPrivate;
    ShortCutLineEditPrivate *d;
};
