#pragma once

#include <QString>
#include <QStringList>

// The names of every project, for a check that no name is taken twice, and why they could not be
// read: a name checked against names that were never read would pass, a taken one too.
struct ProjectNamesRead
{
    QStringList names;
    // Empty when the names were read; else the sentence that says why none can be checked.
    QString unread;

    bool wasRead() const { return unread.isEmpty(); }

    // Asks the metadata service; it waits for the answer, so any thread but the GUI's.
    static ProjectNamesRead read();
};
