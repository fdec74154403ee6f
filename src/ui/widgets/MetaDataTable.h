#pragma once

#include "ui/widgets/SubjectModel.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class ModalCalls;

// An editable table of subject descriptions: numbered rows of a subject and its description,
// filled in by the user, reordered with the up and down buttons or by dragging, added and
// removed. The custom-field editors store its rows as a JSON array of [subject, description].
class MetaDataTable : public QFrame
{
    Q_OBJECT
public:
    class MetaDataTablePrivate;

    explicit MetaDataTable(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MetaDataTable() override;

    // Replaces the rows without emitting dataChanged().
    void setSubject(const QList<SubjectDescription> &rows);
    // The rows without the trailing empty ones.
    QList<SubjectDescription> subject() const;
    void setEditable(bool editable);
    void setColumnNames(const QStringList &names);
    // The drags of rows run through these calls; null for real drags.
    void setModalCalls(ModalCalls *calls);

signals:
    // The rows changed through the user or the model; not for setSubject().
    void dataChanged();

private:
    MetaDataTablePrivate *d;
};
