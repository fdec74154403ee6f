#pragma once

#include "util/translations/Translator.h"

#include <memory>

class QTranslator;

namespace Util {

class TranslatorImpl : public Translator
{
public:
    TranslatorImpl();
    ~TranslatorImpl() override;

    QStringList translations() const override;
    bool load() override;

    // The code inside a display form ("Deutsch (de_DE)" gives "de_DE"); a bare code is itself.
    static QString languageCode(const QString &language);
    // The folder of the translation files, from the settings.
    static QString translationsPath();

private:
    // Loads and installs one translation; the answer is an error text, empty on success.
    QString loadTranslation(QTranslator &translator, const QString &prefix);

    std::unique_ptr<QTranslator> m_programTranslator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace Util
