// The English of every program's texts, one translation built into the program.
#pragma once

#include <QString>

class QTranslator;

namespace tvk58 {

// Loads the built-in English into `translator`; false only when the build lost it.
bool LoadEnglish(QTranslator& translator);

// The built-in English, loaded once and kept for the whole run, past the application object: a
// message may be said as a program ends.
QTranslator& BuiltInEnglish();

// A marked text of `context` in English; the text as written where it has none.
QString InEnglish(const char* context, const char* source);

} // namespace tvk58
