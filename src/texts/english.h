// The English of every program's texts, one translation built into the program.
#pragma once

class QTranslator;

namespace tvk58 {

// Loads the built-in English into `translator`; false only when the build lost it.
bool LoadEnglish(QTranslator& translator);

} // namespace tvk58
