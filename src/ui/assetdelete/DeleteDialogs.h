#pragma once

#include "ui/assetdelete/AssetDelete.h"
#include "ui/assetdelete/DeleteGathering.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class ModalCalls;

// Carries out one record; called on a worker thread, so it blocks there and nowhere else.
using DeleteRunner = std::function<DeleteOutcome(const AssetDeleteConfig &config)>;
// The runner over the sessions' services, which it asks now: make it on the GUI thread.
DeleteRunner defaultDeleteRunner();

// What a run did: per record, what went in words (the online files counted) and each failed
// step's text.
QString deleteRunReport(const QList<QPair<QString, DeleteOutcome>> &outcomes);

// Deletes one kind of data of the rows after the user has read the summary. The records are
// worked off one at a time on a worker thread, with a progress bar, and can be stopped between
// records.
class QuickDeleteDialog : public QDialog
{
public:
    explicit QuickDeleteDialog(QWidget *parent = nullptr);
    ~QuickDeleteDialog() override;

    void setAssetsToDelete(const QList<AssetEntry> &entries, DeleteFlag flag);
    // Tests give their own; by default the sessions' services, made when "Delete" is pressed.
    void setDeleteRunner(const DeleteRunner &runner);

    class QuickDeleteDialogPrivate;

private:
    QuickDeleteDialogPrivate *d;
};

// Shows everything that could be deleted of the rows as a tree with check boxes in one of four
// arrangements; the ticked parts go after a confirmation. What can be deleted is gathered on a
// worker thread, again after each run, so that deleted parts leave the tree.
class AssetDeleteDialog : public QDialog
{
public:
    explicit AssetDeleteDialog(QWidget *parent = nullptr);
    ~AssetDeleteDialog() override;

    void setAssets(const QList<AssetEntry> &entries, DeleteView view, DeleteFlags flags);
    void setDeleteRunner(const DeleteRunner &runner);
    // The question box and the report of failures go through these (the real ones when null).
    void setModalCalls(ModalCalls *calls);
    // Where a gathering takes its server lists from (the sessions by default).
    void setGatherContextMaker(const DeleteGatherLoader::ContextMaker &maker);

    class AssetDeleteDialogPrivate;

private:
    AssetDeleteDialogPrivate *d;
};
