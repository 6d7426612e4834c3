#include "ui/widgets/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kvx {

bool installQtTranslation(QCoreApplication& app) {
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    QLocale::setDefault(hungarian);
    // The translator lives as long as the application that uses it. "qt" is the
    // catalogue that pulls in the translations of every Qt module installed
    // (qtbase for Core, Gui and Widgets; Svg has no texts); qtbase alone where it is missing.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(hungarian, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
        !translator->load(hungarian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace kvx
