#pragma once

#include "model/undo/QormCmd.h"

// "Set Template": switches the current custom-field template and tells the logging panel, the
// markers panel when there is one, and every listener of the signal hub. Template 0 means none;
// any other id must load as a valid template. Invalid when it is already the current one. Redo
// and undo tell the others once the provider has loaded the template, from the event loop.
class QormCmdSetTemplate : public QormCmd
{
public:
    // Loads the template to check it: blocks, so for a worker or a test.
    static bool isLoadable(int templateId);
    // Checks the template itself (blocking).
    explicit QormCmdSetTemplate(int templateId);
    // With the check already made (isLoadable() on a worker).
    QormCmdSetTemplate(int templateId, bool loadable);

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
