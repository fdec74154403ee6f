#pragma once

#include <QString>

namespace Util {

// A translated text that holds a count ("%n") in the count's grammatical number. A translation
// that knows the plural text gives its own numerus forms. Without one the texts are the English
// sources, and tr() alone would give the plural for every count ("1 log entries"): then the
// singular source is used for a count of one. Mark the plural with QT_TRANSLATE_N_NOOP so that
// lupdate takes it as a numerus message of the context.
QString countText(
    const char *context, const char *singular, const char *plural, int n, const char *disambiguation = nullptr);

} // namespace Util
