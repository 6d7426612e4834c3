#pragma once

class QCoreApplication;

namespace kvx {

// Makes Qt's own texts (standard dialog buttons, file and colour dialogs) speak
// Hungarian like the rest of the program, from the system's Qt translations
// (qtbase_hu.qm). Returns false, leaving Qt's English, when the file is missing.
bool installQtTranslation(QCoreApplication& app);

}  // namespace kvx
