/*
 * Stands in for the program's drag export so that a test can set the answers beforehand and read
 * the requests back afterwards. Each create override renders its arguments as one line of text and
 * passes it to record(), which decides whether a file is written, appends the call to the list and
 * returns the file's name. The public fields hold both the switches and the results, so switches
 * must be set before the code under test asks for a file. The files live in a temporary folder
 * owned by the object and go away with it.
 */
#pragma once

// A drag export for tests: every create call writes a small file into a temporary folder (unless
// its kind is told to fail, or it is the log clip of an unstored entry) and is recorded in order,
// with what it was asked for.

#include "model/dragexport/DragExportAccess.h"
#include "model/sequences/SequenceEntry.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FakeDragExport : public DragExportAccess
{
public:
    struct Call
    {
        // "master", "subclip", "log", "multicam", "sequence", "sequenceGroup", "project", "html"
        QString kind;
        // What was asked, e.g. "subclip 11 10:00:01:00 10:00:02:00 'Name' ''".
        QString text;
        // The file written; empty when the kind failed.
        QString path;
    };

    bool group = false;
    // The answer for every clip, since canDragFile() ignores its argument; the create calls do not
    // look at it.
    bool canDrag = true;
    // Kinds that write nothing (their QFileInfo names no existing file).
    QSet<QString> failing;
    QList<Call> calls;
    QList<Qorm::Projects::FolderStructure> projects;

    // Installs a new fake; the test removes it with DragExportAccess::install(nullptr).
    static std::shared_ptr<FakeDragExport> installNew()
    {
        // The access point and the caller share one object, so switches set through the returned
        // pointer take effect in the installed export at once.
        auto fake = std::make_shared<FakeDragExport>();
        DragExportAccess::install(fake);
        return fake;
    }

    QStringList texts() const
    {
        QStringList list;
        for (const Call &call : calls)
            list << call.text;
        return list;
    }

    // Failed kinds are left out, so positions here match those in calls only while nothing has
    // failed.
    QStringList writtenPaths() const
    {
        QStringList list;
        for (const Call &call : calls) {
            if (!call.path.isEmpty())
                list << call.path;
        }
        return list;
    }

    static QString clipText(const Qorm::ClipPtr &clip)
    {
        return clip ? QString::number(clip->clipID()) : QStringLiteral("null");
    }

    static QString timecodeText(const Media::Timecode &timecode)
    {
        return timecode.isNull() ? QStringLiteral("null") : timecode.toString(Media::Timecode::FormatColon);
    }

    static QString itemText(const Qorm::Projects::FolderStructureItem &item)
    {
        // The order of the tests decides the kind: a sequence wins over a clip, and an item with
        // neither is told as a group, which reads "group:" when its list is empty.
        if (item.sequence)
            return QStringLiteral("sequence:") + item.sequence->name();
        // One arg() call with several strings replaces all the places in a single pass, so a name
        // or comment that itself contains "%5" is kept as it is.
        if (item.clip)
            return QStringLiteral("clip:%1 %2 %3 '%4' '%5'")
                .arg(clipText(item.clip), timecodeText(item.in), timecodeText(item.out), item.name, item.comment);
        QStringList ids;
        for (const Qorm::ClipPtr &clip : item.clipGroup)
            ids << clipText(clip);
        return QStringLiteral("group:") + ids.join(QLatin1Char(','));
    }

    bool alwaysDragAsGroup() const override { return group; }
    bool canDragFile(const Qorm::ClipPtr &) const override { return canDrag; }

    QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip) override
    {
        return record(QStringLiteral("master"), QStringLiteral("master ") + clipText(clip));
    }

    QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out,
        const QString &name, const QString &comment) override
    {
        return record(QStringLiteral("subclip"),
            QStringLiteral("subclip %1 %2 %3 '%4' '%5'")
                .arg(clipText(clip), timecodeText(in), timecodeText(out), name, comment));
    }

    // Like the real export, refuses a log entry that is not stored.
    QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
        const Media::Timecode &out, const QString &name, const QString &comment) override
    {
        // A negative ID only stops the writing: the call is still recorded, for example with
        // "#-1", so a test can see that it was made.
        return record(QStringLiteral("log"), logEntryID >= 0,
            QStringLiteral("log %1 #%2 %3 %4 '%5' '%6'")
                .arg(clipText(clip))
                .arg(logEntryID)
                .arg(timecodeText(in), timecodeText(out), name, comment));
    }

    QFileInfo createMulticamFile(const QList<Qorm::ClipPtr> &clips) override
    {
        QStringList ids;
        for (const Qorm::ClipPtr &clip : clips)
            ids << clipText(clip);
        return record(QStringLiteral("multicam"), QStringLiteral("multicam ") + ids.join(QLatin1Char(',')));
    }

    QFileInfo createSequenceFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) override
    {
        return record(QStringLiteral("sequence"), QStringLiteral("sequence ") + sequence->name());
    }

    QFileInfo createSequenceGroupFile(const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence) override
    {
        return record(QStringLiteral("sequenceGroup"), QStringLiteral("sequenceGroup ") + sequence->name());
    }

    QFileInfo createProjectFile(const Qorm::Projects::FolderStructure &structure) override
    {
        // The whole structure is kept because the text below gives only the number of subfolders,
        // not what they hold.
        projects << structure;
        QStringList items;
        for (const Qorm::Projects::FolderStructureItem &item : structure.items)
            items << itemText(item);
        return record(QStringLiteral("project"),
            QStringLiteral("project '%1' folders:%2 [%3]")
                .arg(structure.name)
                .arg(structure.subFolders.size())
                .arg(items.join(QStringLiteral("; "))));
    }

    QString exportToHTMLFile(const QAbstractItemModel *, const QList<QModelIndex> *indexes, const QString &fileName,
        ExportOption option) override
    {
        // Missing indexes are told as -1 rows, which keeps them apart from an empty list with 0.
        const QFileInfo file = record(QStringLiteral("html"),
            QStringLiteral("html rows:%1 name:'%2' option:%3")
                .arg(indexes ? indexes->size() : -1)
                .arg(fileName)
                .arg(option));
        // This export returns a path instead of a QFileInfo, so failure has to become an empty
        // string here.
        return file.exists() ? file.absoluteFilePath() : QString();
    }

private:
    QFileInfo record(const QString &kind, const QString &text) { return record(kind, true, text); }

    QFileInfo record(const QString &kind, bool writes, const QString &text)
    {
        Call call {kind, text, QString()};
        if (writes && !failing.contains(kind)) {
            // The number is the count of calls before this one, so it equals the call's index in
            // calls: a first master clip gives "master-0.xml". Failed calls count too, which keeps
            // the names unique.
            call.path = m_dir.filePath(QStringLiteral("%1-%2.xml").arg(kind).arg(calls.size()));
            QFile file(call.path);
            if (file.open(QIODevice::WriteOnly))
                file.write(text.toUtf8());
        }
        calls << call;
        // A failed kind names a file that was never written.
        return QFileInfo(
            call.path.isEmpty() ? m_dir.filePath(QStringLiteral("missing-%1").arg(calls.size())) : call.path);
    }

    // Removed with the last owner of the fake, so recorded paths name existing files only as long
    // as the test keeps its pointer.
    QTemporaryDir m_dir;
};
