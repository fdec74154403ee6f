/*
 * Asks the metadata service for the project names and, on a failure, builds the sentence that
 * explains it, worded by the kind of failure: some other answer, a refusal, or no contact. QormAPI
 * keeps the outcome of the last request, so it is asked right after the call, before another
 * request can replace it.
 */
#include "ui/projects/ProjectNamesRead.h"

#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QCoreApplication>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("ProjectNamesRead", text);
}

} // namespace

ProjectNamesRead ProjectNamesRead::read()
{
    ProjectNamesRead read;
    read.names = QormAPI::client()->getAllProjectNames();
    if (!QormAPI::lastRequestFailed())
        return read;
    // Names that came with a failed request are dropped, so no caller checks against part of the
    // list.
    read.names.clear();
    const QString why = QormAPI::lastFailureText().isEmpty() ? translated("no word why") : QormAPI::lastFailureText();
    if (QormAPI::lastFailureWasOtherAnswer())
        read.unread = translated("The names of the projects could not be read: %1. No name can be checked against "
                                 "them, so none is taken: try again once the service gives them.")
                          .arg(why);
    else if (QormAPI::lastFailureWasRefusal())
        read.unread = translated("The names of the projects could not be read: the metadata service refused to give "
                                 "them (%1). No name can be checked against them, so none is taken: try again in a "
                                 "moment.")
                          .arg(why);
    else
        read.unread = translated("The names of the projects could not be read: the metadata service cannot be "
                                 "reached (%1). No name can be checked against them, so none is taken: try again "
                                 "once it answers.")
                          .arg(why);
    return read;
}
