#pragma once

#include "model/logging/LogListEntry.h"

#include <QSize>
#include <QWidget>

#include <functional>

class FieldsPanel;

namespace Logging {

class LogList;
class CustomFieldsPanelAdapter;

// The log-entry fields of the current custom-metadata template as clickable value panels: an
// icon panel or a button panel per text field that asks for one, listing its allowed values.
// Choices write into the selected log entries as undoable edits; the panels show the current
// entry's values and whether each field is locked. There is always at least one icon panel and
// four button panels; spare ones are blank. GUI thread only.
class CustomFields : public QWidget
{
    Q_OBJECT

public:
    class CustomFieldsPrivate;

    // Makes an icon panel (true) or a button panel (false) without parent; the kit's panels unless
    // a test gives others.
    using PanelMaker = std::function<FieldsPanel *(bool icon)>;

    explicit CustomFields(QWidget *parent = nullptr, PanelMaker makePanel = PanelMaker());
    ~CustomFields() override;

    // Null follows none.
    void setLog(Logging::LogList *log);
    void setIconSize(const QSize &size);
    QSize iconSize() const;

    // The adapters in panel order, for the main window's zoom and for tests.
    QList<CustomFieldsPanelAdapter *> iconAdapters() const;
    QList<CustomFieldsPanelAdapter *> buttonAdapters() const;

private:
    CustomFieldsPrivate *d;
};

} // namespace Logging
