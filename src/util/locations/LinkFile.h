#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// Makes a symbolic link at linkPath whose content is targetPath. Never replaces anything:
// when an entry (even a dangling link) exists at linkPath, returns false.
bool createSymbolicLink(QString targetPath, QString linkPath);

// A second, private path for a file: a link with the file's own name inside a new temporary
// folder that lives exactly as long as the object. Destruction removes the folder and the
// link, never the link's target.
class LinkFile
{
public:
    explicit LinkFile(QString path);
    ~LinkFile();

    LinkFile(const LinkFile &) = delete;
    LinkFile &operator=(const LinkFile &) = delete;

    bool isLinked() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

private:
    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_path;
};
