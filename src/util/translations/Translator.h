#pragma once

#include <QString>
#include <QStringList>

namespace Util {

// Finds the program's translation files, remembers the chosen language in the settings
// and installs the translation of that language into the application.
class Translator
{
public:
    static Translator *instance();

    virtual ~Translator();

    // The languages on offer, in their display form "Deutsch (de_DE)".
    virtual QStringList translations() const = 0;
    // The chosen language as code or display form; "en_US" when none was chosen.
    virtual QString language() const;
    // Takes effect at the next load().
    virtual void setLanguage(const QString &language);
    // True when a translation was installed.
    virtual bool load() = 0;
};

} // namespace Util
