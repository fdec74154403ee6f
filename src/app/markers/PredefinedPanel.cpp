/*
 * Puts two fixed-size colour buttons into a new grid on a widget the caller supplies. The private
 * object does all the building in its constructor. Buttons and grid belong to that widget, while
 * the private object belongs to the panel, so deleting the panel leaves the buttons in place.
 */
#include "PredefinedPanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

namespace Markers {

class PredefinedPanel::PanelPrivate : public QObject
{
    Q_OBJECT

public:
    PanelPrivate(PredefinedPanel *owner, QWidget *widget)
        : QObject(owner)
    {
        auto *grid = new QGridLayout(widget);
        grid->setObjectName(QStringLiteral("gridLayout"));
        auto *red = new QPushButton(QCoreApplication::translate("Markers::PredefinedPanel", "red"), widget);
        red->setObjectName(QStringLiteral("redButton"));
        red->setIcon(QIcon(filled(QColor(QStringLiteral("red")))));
        red->setFixedSize(70, 70);
        grid->addWidget(red, 0, 0);
        auto *green = new QToolButton(widget);
        green->setObjectName(QStringLiteral("greenButton"));
        green->setText(QCoreApplication::translate("Markers::PredefinedPanel", "green"));
        green->setIcon(QIcon(filled(QColor(QStringLiteral("green")))));
        green->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        green->setFixedSize(70, 70);
        grid->addWidget(green, 0, 1);
        // The two expanding spacers, one right of the buttons and one below them, take up the
        // spare room and keep the buttons in the top left corner.
        grid->addItem(new QSpacerItem(214, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
        grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
    }

signals:
    void signalVoid();

private:
    static QPixmap filled(const QColor &color)
    {
        QPixmap pixmap(30, 30);
        // A new QPixmap has undefined content until it is filled.
        pixmap.fill(color);
        return pixmap;
    }
};

PredefinedPanel::PredefinedPanel(QObject *parent, QWidget *widget)
    : QObject(parent)
    , d(new PanelPrivate(this, widget))
{
}

PredefinedPanel::~PredefinedPanel() = default;

} // namespace Markers

#include "PredefinedPanel.moc"
