#pragma once

#include <QObject>

class QWidget;

namespace Logging {

// A strip of two read-only fields, "Source:" and "Tape", built on a host widget and hidden from
// the start: a host that wants them finds the labels "source" and "tape" among its children,
// fills them and shows the widgets itself.
class Fields : public QObject
{
    Q_OBJECT

public:
    Fields(QObject *parent, QWidget *host);
    ~Fields() override;

    class FieldsPrivate;

private:
    FieldsPrivate *d;
};

} // namespace Logging
