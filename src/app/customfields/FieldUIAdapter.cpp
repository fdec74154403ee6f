/*
 * Shows one custom field's value in a panel and writes the user's selection back to the selected
 * log entries. Data goes two ways: update and onLogUpdated turn a stored value into texts through
 * selectionTexts and select them, while onSelectionChanged packs the panel's texts into a list and
 * pushes one command per selected entry on the undo stack. The flag m_updating ties the two
 * together and keeps the adapter from reacting to its own edits. Without a log and a valid field,
 * update clears the panel and selections are not stored.
 */
#include "app/customfields/FieldUIAdapter.h"

#include "LibraryLogging.h"

#include "model/logging/LogList.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "ui/widgets/FieldsPanel.h"

#include <QCoreApplication>

namespace Logging {

QStringList selectionTexts(const QVariant &value, bool *supported)
{
    if (supported)
        *supported = true;
    switch (int(value.type())) {
    case QMetaType::QVariantList: {
        QStringList texts;
        // Elements are taken as they are: a text "a, b" inside a list stays one text, unlike in
        // the plain string case below.
        for (const QVariant &each : value.toList())
            texts << each.toString();
        return texts;
    }
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString: {
        QStringList texts;
        // "red, ,blue" splits into "red", " " and "blue". The middle part is not empty yet, so
        // SkipEmptyParts keeps it; it is dropped after trimming.
        for (const QString &part : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty())
                texts << trimmed;
        }
        return texts;
    }
    default:
        break;
    }
    if (supported)
        *supported = false;
    return {};
}

FieldUIAdapter::FieldUIAdapter(QObject *parent)
    : QObject(parent)
{
}

FieldUIAdapter::~FieldUIAdapter() = default;

void FieldUIAdapter::setLog(LogList *log)
{
    m_log = log;
}

LogList *FieldUIAdapter::log() const
{
    return m_log;
}

void FieldUIAdapter::setField(const Qorm::CustomField &field)
{
    m_field = field;
}

Qorm::CustomField FieldUIAdapter::field() const
{
    return m_field;
}

CustomFieldsPanelAdapter::CustomFieldsPanelAdapter(FieldsPanel *panel, QObject *parent)
    : FieldUIAdapter(parent)
    , m_panel(panel)
{
    // The panel must not be null here; later it may go away first, which is why the slots test
    // m_panel. No log is set yet, so a lock change during construction would write nothing.
    connect(panel, &FieldsPanel::selectionChanged, this, &CustomFieldsPanelAdapter::onSelectionChanged);
    connect(panel, &FieldsPanel::lockChanged, this, &CustomFieldsPanelAdapter::onLockChanged);
    connect(QormSignals::instance(), &QormSignals::signalLogUpdated, this, &CustomFieldsPanelAdapter::onLogUpdated);
    panel->setLocked(false);
    panel->showLockIcon(false);
}

CustomFieldsPanelAdapter::~CustomFieldsPanelAdapter()
{
    // The QPointer is null when the panel was already destroyed, by its parent widget for example,
    // and the delete then does nothing.
    delete m_panel.data();
}

FieldsPanel *CustomFieldsPanelAdapter::panel() const
{
    return m_panel;
}

void CustomFieldsPanelAdapter::setField(const Qorm::CustomField &field)
{
    // An invalid field is stored too, which makes the next update clear the panel; the selection
    // mode then stays as it was.
    FieldUIAdapter::setField(field);
    if (field.isValid() && m_panel)
        m_panel->setSelectionMode(
            field.isMultipleSelection() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

void CustomFieldsPanelAdapter::update()
{
    if (!m_panel)
        return;
    if (!m_log || !m_field.isValid()) {
        m_panel->setSelected({});
        m_panel->setLocked(false);
        m_panel->showLockIcon(false);
        return;
    }
    const QString key = m_field.key();
    const QVariant value = m_log->customData(key, -1);
    qCDebug(lcLibrary) << "CustomFieldsPanelAdapter::update:" << key << value;
    bool supported = false;
    const QStringList texts = selectionTexts(value, &supported);
    if (!supported) {
        // An invalid variant holds no value and clears the panel silently; a value of another
        // type, such as a number, is logged first.
        if (value.isValid())
            qCWarning(lcLibrary) << "Only strings are currently supported" << value.typeName();
        m_panel->setSelected({});
        m_panel->showLockIcon(false);
        return;
    }
    m_panel->setSelected(texts);
    m_panel->showLockIcon(true);
    m_panel->setLocked(m_log->fieldIsLocked(key));
}

void CustomFieldsPanelAdapter::onSelectionChanged()
{
    if (!m_panel)
        return;
    qCDebug(lcLibrary) << "CustomFieldsPanelAdapter::onSelectionChanged";
    const QStringList selected = m_panel->selected();
    qCDebug(lcLibrary) << "selected:" << selected;
    LogList *list = LogList::instance();
    if (!m_field.isValid() || !m_log || !list)
        return;
    const LogListEntryList entries = list->currentEntryList();
    if (entries.isEmpty())
        return;
    QVariantList texts;
    for (const QString &text : selected)
        texts << text;
    // A single text is stored as a list as well, so selectionTexts gives it back whole even when
    // it contains a comma. With nothing selected the value is an empty list.
    const QVariant value(texts);
    // Entries that already hold the value take no command, so a macro never lands empty on the
    // stack.
    int changing = 0;
    // With three entries of which one holds the value already, changing is 2 and a macro groups
    // the edits into one undo step; with 1 no macro is opened.
    for (const LogListEntry &entry : entries)
        changing += entry.customData(-1).value(m_field.key()) != value ? 1 : 0;
    QormUndoStack *stack = QormUndoStack::instance();
    const bool macro = changing >= 2;
    if (macro)
        stack->beginMacro(QCoreApplication::translate("Logging::CustomFieldsPanelAdapter", "Update Logs"));
    // An update signal raised while the commands are pushed comes back to onLogUpdated, which
    // returns at once while this is set.
    m_updating = true;
    for (const LogListEntry &entry : entries)
        stack->push(new QormCmdUpdateLog(entry.id(), m_field.key(), value));
    m_updating = false;
    if (macro)
        stack->endMacro();
    m_panel->showLockIcon(true);
}

void CustomFieldsPanelAdapter::onLockChanged(bool locked)
{
    qCDebug(lcLibrary) << "CustomFieldsPanelAdapter::onLockChanged";
    qCDebug(lcLibrary) << "locked:" << (locked ? "true" : "false");
    if (m_field.isValid() && m_log)
        m_log->lockField(m_field.key(), locked);
}

void CustomFieldsPanelAdapter::onLogUpdated(int logId)
{
    if (m_updating || !m_field.isValid() || !m_panel)
        return;
    LogList *list = LogList::instance();
    if (!list)
        return;
    const LogListEntry entry = list->byID(logId);
    if (!entry.valid())
        return;
    // The panel shows the current entry; a change of another one (an undo, another client) is
    // not its value.
    bool current = false;
    for (const LogListEntry &selected : list->currentEntryList())
        current = current || selected.id() == logId;
    if (!current)
        return;
    const QVariantMap values = entry.customData(-1);
    const QString key = m_field.key();
    // An entry without the key leaves the panel as it is, where update would clear it.
    if (!values.contains(key))
        return;
    const QVariant value = values.value(key);
    bool supported = false;
    QStringList texts = selectionTexts(value, &supported);
    // Unlike update, which clears the panel for other types, this selects the value's text: a
    // number 7 selects "7".
    if (!supported)
        texts = QStringList {value.toString().trimmed()};
    m_panel->setSelected(texts);
    m_panel->showLockIcon(true);
}

} // namespace Logging
