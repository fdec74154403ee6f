#pragma once

#include "util/settings/Settings.h"

#include <QDialog>

class ModalCalls;
class QormToolbar;

// The program's options in three tabs (keyboard shortcuts, general options, predefined markers):
// read from the settings when the dialog is made, written back only when it is accepted.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    class SettingsDialogPrivate;

    // Keys that other windows read as well.
    static const Settings::Key VERBATIM_TEXT_VISIBILITY;
    static const Settings::Key LOGS_ENABLED;
    static const Settings::Key MARKER_REACTION_TIME;
    static const Settings::Key SHOW_LOG_ENTRIES_ON_TIMELINE;
    static const Settings::Key CAPTURE_VIEW_DISPLAY_PREFERENCE;

    // The default marker colour and text as stored, given to the markers made from now on; read
    // at start and again when the settings that keep them answer late.
    static void readMarkerDefaults();

    // The toolbar is the application's (null: none); its commands are edited on the first tab.
    explicit SettingsDialog(
        QWidget *parent = nullptr, QormToolbar *toolbar = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SettingsDialog() override;

    // 0 shortcuts, 1 options, 2 predefined markers.
    int currentTab() const;
    void setCurrentTab(int index);

    // The questions of the shortcut and marker pages go through these calls; null for real ones.
    void setModalCalls(ModalCalls *calls);

public slots:
    // Stores every option, then closes the dialog as accepted.
    void accept() override;

private:
    SettingsDialogPrivate *d;
};
