#pragma once

class QCoreApplication;

namespace kvx {

// Makes Qt's own texts (standard dialog buttons, file and colour dialogs) speak
// Hungarian like the rest of the program, from the system's Qt translations
// (qt_hu.qm, or qtbase_hu.qm), and makes Hungarian the default locale (sizes,
// dates and MIME type names in the file dialog). Returns false, leaving Qt's
// English, when no translation file is there.
bool installQtTranslation(QCoreApplication& app);

}  // namespace kvx
