#pragma once

#include <QObject>

class QWidget;

namespace Markers {

// Two colour buttons ("red", "green") laid out in a grid on a given widget; connected to nothing.
class PredefinedPanel : public QObject
{
    Q_OBJECT

public:
    PredefinedPanel(QObject *parent, QWidget *widget);
    ~PredefinedPanel() override;

    class PanelPrivate;
    PanelPrivate *impl() const { return d; }

private:
    PanelPrivate *d;
};

} // namespace Markers
