#include "platform/FeatureModule.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include "modules/ModuleEntryPoints.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// What the dynamic loader would load for `file` (ldd lists it without running anything of it).
QString loadedLibrariesOf(const QString& file) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0) return {};
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

bool listsLibrary(const QString& listing, const QString& library) {
    return listing.contains(QRegularExpression(QStringLiteral("(^|\\s)%1\\.so").arg(library)));
}

} // namespace

TEST(FeatureModuleTest, EveryEntryPointIsFoundInItsModule) {
    for (const modules::EntryPoint& entry : modules::kEntryPoints) {
        QString error;
        const QFunctionPointer address = FeatureModule::resolve(entry.module, entry.function, &error);
        EXPECT_NE(address, nullptr) << entry.function << ": " << error.toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // The module stays loaded: the same function again.
        EXPECT_EQ(FeatureModule::resolve(entry.module, entry.function), address) << entry.function;
    }
}

TEST(FeatureModuleTest, AMissingModuleOrFunctionIsNullWithTheReason) {
    QStringList logged;
    Log::setSink([&](const QString& line) { logged << line; });
    struct Case {
        const char* module;
        const char* function;
        QStringList named; // what the reason names
    };
    const Case cases[] = {
        {"not_built", "quelm_not_built_run", {QStringLiteral("libquelm_not_built.so")}},
        {modules::kArchiveModule,
         "quelm_archive_pack",
         {QStringLiteral("libquelm_archive.so"), QStringLiteral("quelm_archive_pack")}},
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            EXPECT_EQ(FeatureModule::resolve(c.module, c.function, &error), nullptr) << c.function;
            for (const QString& name : c.named) EXPECT_TRUE(error.contains(name)) << error.toStdString();
        }
    }
    // A module that is not there is looked for in every folder, then logged once, not at every use.
    ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged.first().contains(QStringLiteral("libquelm_not_built.so")));
    for (const QString& folder : FeatureModule::folders()) EXPECT_TRUE(logged.first().contains(folder));
    Log::setSink(nullptr);
}

// The program's start loads none of the large libraries: they are needed by its modules alone, which
// sit in modules/ beside it (where the loader looks first).
TEST(FeatureModuleTest, OnlyTheModulesNeedTheirLibraries) {
    const QString program = test::quelmProgram();
    const QString folder = QFileInfo(program).absolutePath() + QStringLiteral("/modules/");
    EXPECT_TRUE(FeatureModule::folders().contains(QDir::cleanPath(folder)));
    struct Case {
        QString file;
        QStringList needed;
    };
    const Case cases[] = {
        {program, {}},
        {folder + FeatureModule::fileName(QString::fromUtf8(modules::kArchiveModule)), {QStringLiteral("libarchive")}},
        {folder + FeatureModule::fileName(QString::fromUtf8(modules::kHeifModule)), {QStringLiteral("libheif")}},
        {folder + FeatureModule::fileName(QString::fromUtf8(modules::kSoundModule)), {QStringLiteral("libcanberra")}},
    };
    for (const Case& c : cases) {
        const QString listing = loadedLibrariesOf(c.file);
        // Qt is in every listing: the listing is complete.
        ASSERT_TRUE(listsLibrary(listing, QStringLiteral("libQt6Core"))) << c.file.toStdString();
        for (const QString& library :
             {QStringLiteral("libarchive"), QStringLiteral("libheif"), QStringLiteral("libcanberra")})
            EXPECT_EQ(listsLibrary(listing, library), c.needed.contains(library))
                << c.file.toStdString() << " " << library.toStdString();
    }
}
