#include "GermanTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The disk image carries Qt's German texts inside the bundle, Contents/Resources/translations,
// since a Mac it is installed on has no Qt of its own; a build from source finds them where Qt
// was installed.
QStringList translationFolders()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

} // namespace

void loadGermanTranslations(QCoreApplication& app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    for (const QString& folder : translationFolders()) {
        if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            return;
        }
    }
    delete translator;
}
