#pragma once

#include <QMainWindow>

// The program's one top-level window: the panels as docks around the central preview, the
// toolbar, the context menu and the text entry for live logging. Its geometry, dock layout,
// full-screen and lock states and logging mode are kept in the settings database between runs.
// It deletes itself when closed.
class Zuredi : public QMainWindow
{
public:
    class ZurediPrivate;

    explicit Zuredi(QWidget *parent = nullptr);
    ~Zuredi() override;

    // For tests: the private object with the window's members and slots.
    ZurediPrivate *privateObject() const { return d; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ZurediPrivate *d;
};
