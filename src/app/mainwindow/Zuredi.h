#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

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

    // A line at the window's foot about what the program cannot reach or keep, under a name of
    // the caller's; an empty text takes that line away. The foot shows while it holds any.
    void setNotice(const QString &name, const QString &text);
    QString notice() const;
    // Called once, when the close goes ahead (the user answered its box, or it had nothing to
    // ask): the end of the program counts from there.
    void setCloseGoesAhead(std::function<void()> call);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ZurediPrivate *d;
};
