/*
 * Builds a row of two captioned, sunken text fields on a host widget and hides them. The
 * constructor of Fields first has FieldsPrivate create and lay out the widgets, then hides each
 * one. The host owns the widgets, while FieldsPrivate is a child of Fields and just points to
 * them, so the pointers hold no longer than the host lives.
 */
#include "app/logging/Fields.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace Logging {

class Fields::FieldsPrivate : public QObject
{
public:
    FieldsPrivate(QObject *parent, QWidget *host);

    QLabel *labelSource = nullptr;
    QFrame *frameSource = nullptr;
    QLabel *source = nullptr;
    QLabel *labelTape = nullptr;
    QFrame *frameTape = nullptr;
    QLabel *tape = nullptr;

private:
    static QFrame *sunkenField(
        QWidget *host, const QString &frameName, const QString &layoutName, const QString &labelName, QLabel **label);
};

// The new label comes back through the last parameter, which must not be null. It is a child of
// the frame and the frame a child of the host, so deleting the host frees both.
QFrame *Fields::FieldsPrivate::sunkenField(
    QWidget *host, const QString &frameName, const QString &layoutName, const QString &labelName, QLabel **label)
{
    auto *frame = new QFrame(host);
    frame->setObjectName(frameName);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    // A dynamic property, which a style sheet can select on to style these frames apart from
    // others.
    frame->setProperty("qorm-frame", QStringLiteral("sunken-field"));
    auto *layout = new QVBoxLayout(frame);
    layout->setObjectName(layoutName);
    layout->setSpacing(4);
    layout->setContentsMargins(4, 2, 4, 2);
    *label = new QLabel(frame);
    (*label)->setObjectName(labelName);
    (*label)->setMinimumWidth(75);
    layout->addWidget(*label);
    return frame;
}

Fields::FieldsPrivate::FieldsPrivate(QObject *parent, QWidget *host)
    : QObject(parent)
{
    // A name the caller gave the host is kept.
    if (host->objectName().isEmpty())
        host->setObjectName(QStringLiteral("LoggingFields"));
    host->resize(589, 42);

    // This becomes the host's own layout. A widget takes just one, so the host must come without a
    // layout.
    auto *row = new QHBoxLayout(host);
    row->setObjectName(QStringLiteral("horizontalLayout"));

    labelSource = new QLabel(QCoreApplication::translate("LoggingFields", "Source:"), host);
    labelSource->setObjectName(QStringLiteral("label_source"));
    row->addWidget(labelSource);
    frameSource = sunkenField(
        host, QStringLiteral("frame_source"), QStringLiteral("verticalLayout"), QStringLiteral("source"), &source);
    row->addWidget(frameSource);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    labelTape = new QLabel(QCoreApplication::translate("LoggingFields", "Tape"), host);
    labelTape->setObjectName(QStringLiteral("label_tape"));
    row->addWidget(labelTape);
    frameTape = sunkenField(
        host, QStringLiteral("frame_tape"), QStringLiteral("verticalLayout_2"), QStringLiteral("tape"), &tape);
    row->addWidget(frameTape);
    // The expanding spacer takes the spare width, so the fields stay together at the left.
    row->addItem(new QSpacerItem(471, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

Fields::Fields(QObject *parent, QWidget *host)
    : QObject(parent)
    , d(new FieldsPrivate(this, host))
{
    // Labels inside the frames are hidden on their own as well, so showing a frame does not show
    // its label: both need show(). The casts give the braced list the single element type it
    // needs.
    for (QWidget *widget : {static_cast<QWidget *>(d->labelTape), static_cast<QWidget *>(d->frameTape),
             static_cast<QWidget *>(d->tape), static_cast<QWidget *>(d->labelSource),
             static_cast<QWidget *>(d->frameSource), static_cast<QWidget *>(d->source)})
        widget->hide();
}

// The private half is a child object; the widgets stay with the host.
Fields::~Fields() = default;

} // namespace Logging
