#pragma once

// What the tests of the text entries share: a window holding an entry between two other fields,
// so that the focus can leave it either way.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class EntryWindow : public QWidget
{
public:
    explicit EntryWindow(QWidget *entry)
        : before(new QLineEdit(this))
        , entry(entry)
        , after(new QLineEdit(this))
    {
        before->setAccessibleName(QStringLiteral("Before"));
        after->setAccessibleName(QStringLiteral("After"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(before);
        entry->setParent(this);
        layout->addWidget(entry);
        layout->addWidget(after);
        QWidget::setTabOrder(before, entry);
        QWidget::setTabOrder(entry, after);
        resize(400, 300);
    }

    // Shown, and the window that takes the keys.
    bool showActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    QLineEdit *const before;
    QWidget *const entry;
    QLineEdit *const after;
};
