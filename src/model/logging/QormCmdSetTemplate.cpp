#include "QormCmdSetTemplate.h"

// TODO(template command): placeholder until the command is written.
QormCmdSetTemplate::QormCmdSetTemplate(int templateId)
    : QormCmd(QStringLiteral("Set Template"), SetTemplate, templateId)
    , m_newTemplateId(templateId)
{
    setValid(false);
}

void QormCmdSetTemplate::undoImpl() { }
void QormCmdSetTemplate::redoImpl() { }
void QormCmdSetTemplate::apply(int) { }
