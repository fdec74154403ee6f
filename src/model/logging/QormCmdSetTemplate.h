#pragma once

#include "model/undo/QormCmd.h"

// "Set Template": switches the current custom-field template and tells the logging panel, the
// markers panel when there is one, and every listener of the signal hub. Template 0 means none;
// any other id must load as a valid template. Invalid when it is already the current one.
class QormCmdSetTemplate : public QormCmd
{
public:
    explicit QormCmdSetTemplate(int templateId);

    int newTemplateId() const { return m_newTemplateId; }
    // -1 when there was no valid template.
    int oldTemplateId() const { return m_oldTemplateId; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    void apply(int templateId);

    qint32 m_newTemplateId;
    qint32 m_oldTemplateId = -1;
};
