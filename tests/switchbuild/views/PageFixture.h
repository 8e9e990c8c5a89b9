#pragma once

#include "app/views/MainWindow.h"
#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/OpenPanel.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/DonationNudge.h"
#include "settings/views/DonationAfterBuildCard.h"
#include "shell/Shell.h"
#include "support/FakeBuildTool.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeFileReveal.h"
#include "support/fakes/FakeOpenPanel.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "support/fakes/FakeWorkspace.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/views/SwitchCompilerView.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace quelm::test {

// The Switch build page over a build store of its own, in a temporary home, in English, on virtual
// time, with every outside service answered by a fake: shells (every check fails until a test says
// otherwise), Terminal, the open panel, the workspace and the file manager.
class PageTest : public HomeTest {
protected:
    PageTest() {
        Motion::setEnabled(false);
        applyDarkScheme();
        setCurrentLanguage(AppLanguage::english);
        setChosenPython(QStringLiteral("/usr/bin/python3"));
        environment.applicationsFolder = home(QStringLiteral("Applications"));
        environment.toolChain = true; // the page of a system that can build
        environment.checker.baseCandidates = {};
        environment.checker.pythonCandidates = {};
    }
    ~PageTest() override {
        page.reset();
        store.reset();
        Background::waitUntilIdle();
        setChosenPython(QStringLiteral("python3"));
        Motion::setEnabled(true);
    }

    BuildStore& makeStore() {
        store = std::make_unique<BuildStore>(environment);
        EXPECT_TRUE(Background::waitUntilIdle());
        settle();
        setChosenPython(QStringLiteral("/usr/bin/python3"));
        return *store;
    }
    SwitchCompilerView& makePage(int width = 900) {
        if (!store) makeStore();
        page = std::make_unique<SwitchCompilerView>(
            *store, [this](QWidget* parent) -> QWidget* { return new DonationAfterBuildCard(&nudge, parent); });
        page->resize(width, 400);
        page->show();
        settle();
        return *page;
    }
    // Lets handed-back work, queued refreshes and layouts run.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
        }
        if (page) {
            const int h = page->heightForWidth(page->width());
            page->resize(page->width(), h > 0 ? h : page->sizeHint().height());
            QApplication::processEvents();
        }
    }
    void render(const QString& name) {
        settle();
        renderNow(name);
    }
    // The same without waiting for background work (a test holds some back).
    void renderNow(const QString& name) {
        QApplication::processEvents();
        const int h = page->heightForWidth(page->width());
        page->resize(page->width(), h > 0 ? h : page->sizeHint().height());
        QApplication::processEvents();
        EXPECT_TRUE(renderOnDark(*page).save(outputDir() + QStringLiteral("/switch-page-") + name + ".png"));
    }

    // Every check answers "present" once the private interpreter exists.
    void everythingPresent() {
        shells.fallback = {0, QStringLiteral("[]\n")};
        const QString python = DependencyChecker::privatePython();
        writeFile(python, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(python, QFile::permissions(python) | QFileDevice::ExeOwner);
    }
    QString tool() { return installFakeBuildTool(home(QStringLiteral("nxnative"))); }
    // One progress event of the build tool, as it prints it.
    static QString event(const QJsonObject& fields) {
        return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    }

    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    ScopedService<CommandRunner> shellsInPlace{shells};
    FakeTerminalLauncher terminal;
    ScopedService<TerminalLauncher> terminalInPlace{terminal};
    FakeOpenPanel panel;
    ScopedService<OpenPanel> panelInPlace{panel};
    FakeWorkspace workspace;
    ScopedService<Workspace> workspaceInPlace{workspace};
    FakeFileReveal reveal;
    ScopedService<FileReveal> revealInPlace{reveal};
    DonationNudge nudge;
    BuildStore::Environment environment;
    std::unique_ptr<BuildStore> store;
    std::unique_ptr<SwitchCompilerView> page;
};

} // namespace quelm::test
