#pragma once

#include "ui/widgets/FieldsPanel.h"

#include <functional>

class IconPanelView;
class ModalCalls;

// The fields panel of pictures with a label under each, 16 cells to a line; a click anywhere in
// a cell toggles its value, in every selection mode. While editable the user renames a value in
// place (double click on its label), gives it a picture from a file (double click on its
// picture), deletes it with the Delete key, adds one through the trailing empty cell, and drops
// picture files on the panel. The user's pictures come from outside: they are read on a
// background thread and taken when they come, in the order given, the panel telling meanwhile
// that they are being read, and afterwards which could not be.
class IconPanel : public FieldsPanel
{
    Q_OBJECT
public:
    class IconPanelPrivate;

    explicit IconPanel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~IconPanel() override;

    // The icon panel shows no title.
    void setTitle(const QString &title) override;
    // Emits nothing.
    void setValues(const QStringList &values, const QList<QPixmap> &pictures) override;
    void setEditable(bool editable) override;
    // Emits nothing.
    void setSelected(const QStringList &values) override;
    QStringList selected() const override;
    void setColumnCount(int count) override;
    // The values that can be toggled: all of them while not editable, none while editable.
    int itemCount() const override;
    // One cell's size: the picture over a 20-pixel label.
    void setIconSize(QSize size) override;
    void setLocked(bool locked) override;
    bool locked() const override;
    void showLockIcon(bool show) override;
    void filesDropped(const QList<QFileInfo> &files) override;

    // The picture dialog runs through these calls; null for real ones.
    void setModalCalls(ModalCalls *calls);
    IconPanelView *view() const;

    // Whether pictures the user gave are being read.
    bool isReading() const;
    // What the panel tells over its foot: that pictures are being read, or which the last read
    // could not take; empty when nothing.
    QString notice() const;
    // Run on the background thread at the start of each read; for tests that hold a read.
    static void setReadHookForTesting(std::function<void()> hook);

signals:
    // The reads of the pictures the user gave have ended (each taken or refused).
    void readFinished();

private:
    IconPanelPrivate *d;
};
