#pragma once

#include "ui/widgets/FieldsPanel.h"

// The fields panel of labelled push buttons, in columns filled from the top: one checkable button
// per value, blank buttons up to the minimum item count. While editable a double click on a
// button (or on the first blank one) edits its label in place, and dropped text files add their
// lines as values. Pictures are not shown.
class ButtonPanel : public FieldsPanel
{
    Q_OBJECT
public:
    class ButtonPanelPrivate;

    explicit ButtonPanel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ButtonPanel() override;

    // Lines taken from one dropped text file.
    static const int MaximumLinesPerFile = 25;

    // Shown as plain text: field names come from the server.
    void setTitle(const QString &title) override;
    // The pictures are ignored.
    void setValues(const QStringList &values, const QList<QPixmap> &pictures) override;
    // The buttons are exclusive exactly in SingleSelection mode.
    void setSelectionMode(QAbstractItemView::SelectionMode mode) override;
    void setEditable(bool editable) override;
    // Checks exactly the buttons of the values named; in SingleSelection mode the later of
    // several wins, with a warning.
    void setSelected(const QStringList &values) override;
    // The checked values, in button order.
    QStringList selected() const override;
    void setMinimumItemCount(int count) override;
    // At least 1.
    void setColumnCount(int count) override;
    // The number of values.
    int itemCount() const override;
    void setLocked(bool locked) override;
    bool locked() const override;
    void showLockIcon(bool show) override;
    void filesDropped(const QList<QFileInfo> &files) override;

private:
    ButtonPanelPrivate *d;
};
