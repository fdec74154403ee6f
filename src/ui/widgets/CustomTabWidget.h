#pragma once

#include <QTabWidget>

class QPoint;

// A tab widget that shows a message with a warning icon in the free space right of its tabs,
// reports double clicks and right clicks on tabs, and can give single tabs a close button.
class CustomTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    class CustomTabWidgetPrivate;

    explicit CustomTabWidget(QWidget *parent = nullptr);
    ~CustomTabWidget() override;

    // Gives the tab a close button, or takes it away; the other tabs keep theirs.
    void showCloseButton(int index, bool show);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The frame right of the tabs that holds the icon and the message.
    QWidget *cornerFrame() const;

public slots:
    void setMessage(const QString &message);
    void showIcon(bool show);

signals:
    // A double click on the tab.
    void tabActivated(int index);
    // The right button released over the tab, at the global position.
    void tabContextMenu(const QPoint &position, int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    CustomTabWidgetPrivate *d;
};
