#pragma once

#include <QWidget>

class ModalCalls;
class ShortCutsSandbox;

// The settings dialog's page of predefined markers: the stored list in a table, edited until the
// dialog is accepted, then stored.
class PredefinedMarkersWidget : public QWidget
{
    Q_OBJECT
public:
    class PredefinedMarkersWidgetPrivate;

    explicit PredefinedMarkersWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PredefinedMarkersWidget() override;

    // Binds the dialog's sandbox, then fills the table from the settings.
    void initialize(ShortCutsSandbox *sandbox);
    void storeSettings();
    void reset();
    // The page's message boxes and row drags go through these calls; null for real ones.
    void setModalCalls(ModalCalls *calls);

private:
    PredefinedMarkersWidgetPrivate *d;
};
