#include "QormCmdSetTemplate.h"
#include "LibraryLogging.h"
#include "model/logging/LogList.h"
#include "model/markers/MarkerList.h"

#include "database/core/DatabaseUtil.h"
#include "model/custom/CustomConfiguration.h"
#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"

#include <QObject>

bool QormCmdSetTemplate::isLoadable(int templateId)
{
    // 0 is no template; any other id must be one the service delivers.
    return templateId == 0
        || (Database::Util::isValidDatabaseID(templateId) && Qorm::CustomConfiguration(templateId).isValid());
}

QormCmdSetTemplate::QormCmdSetTemplate(int templateId)
    : QormCmdSetTemplate(templateId, isLoadable(templateId))
{
}

QormCmdSetTemplate::QormCmdSetTemplate(int templateId, bool loadable)
    : QormCmd(QObject::tr("Set Template"), SetTemplate, templateId)
    , m_newTemplateId(templateId)
{
    if (!loadable) {
        qCWarning(lcLibrary) << "Set Template: no template" << templateId;
        setValid(false);
        return;
    }
    const Qorm::CustomConfiguration &current = CustomUI::instance()->configuration();
    if (current.isValid())
        m_oldTemplateId = current.id();
    if (m_oldTemplateId == m_newTemplateId)
        setValid(false);
}

void QormCmdSetTemplate::redoImpl()
{
    apply(m_newTemplateId);
}

void QormCmdSetTemplate::undoImpl()
{
    apply(m_oldTemplateId);
}

void QormCmdSetTemplate::apply(int templateId)
{
    // The lists and the hub hear of it once the provider holds the template.
    CustomUI::instance()->setCurrentTemplate(templateId, [templateId] {
        if (Logging::LogList *logs = Logging::LogList::instance())
            logs->setCurrentTemplate(templateId);
        // The markers panel exists only when some window hosts it.
        if (Markers::MarkerList *markers = Markers::MarkerList::instance())
            markers->setCurrentTemplate(templateId);
        QormSignals::instance()->emitSignalTemplateChanged(templateId);
    });
}
