/*
 * Installs the toolkit's translator for the app language. The translator it installed and its
 * language are kept in function statics, so a repeat call for the same language does nothing and a
 * change of language first removes the old translator.
 */
#include "l10n/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <optional>

namespace quelm {

namespace {

// The toolkit's name for a language's translation file.
QString toolkitLanguageName(AppLanguage language) {
    // Only Brazilian Portuguese keeps its region, with an underscore (qtbase_pt_BR); the others
    // take the two-letter code (qtbase_fr).
    return language == AppLanguage::portuguese ? QStringLiteral("pt_BR") : rawValue(language).left(2);
}

} // namespace

bool useToolkitTranslation(AppLanguage language) {
    static std::unique_ptr<QTranslator> installed;
    static std::optional<AppLanguage> installedLanguage;
    // A repeat call answers the earlier outcome without loading again.
    if (installedLanguage == language) return installed != nullptr || language == AppLanguage::english;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    installedLanguage = language;
    if (language == AppLanguage::english) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + toolkitLanguageName(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace quelm
