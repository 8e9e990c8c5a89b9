#pragma once

#include "app/views/MainWindow.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/OpenPanel.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/DonationNudge.h"
#include "settings/views/DonationAfterBuildCard.h"
#include "support/ScopedService.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeFileReveal.h"
#include "support/fakes/FakeOpenPanel.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "support/fakes/FakeWorkspace.h"
#include "switchbuild/BuildFixture.h"
#include "switchbuild/views/SwitchCompilerView.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace quelm::test {

// The Switch build page over the build store of BuildTest, with the other outside services it reaches
// answered by fakes: Terminal, the open panel, the workspace and the file manager.
class PageTest : public BuildTest {
protected:
    PageTest() { applyDarkScheme(); }
    ~PageTest() override {
        page.reset();
        releaseStores();
    }

    BuildStore& makeStore() {
        makeBuildStore();
        EXPECT_TRUE(Background::waitUntilIdle());
        settle();
        useRealPython();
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
        // No text cut short where its label has room for it, none under another widget.
        EXPECT_EQ(elidedWithRoom(*page) + coveredTexts(*page), QStringList()) << name.toStdString();
    }

    // Every check answers "present" once the private interpreter exists.
    void everythingPresent() {
        shells.fallback = {0, QStringLiteral("[]\n")};
        const QString python = DependencyChecker::privatePython();
        writeFile(python, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(python, QFile::permissions(python) | QFileDevice::ExeOwner);
    }
    // One progress event of the build tool, as it prints it.
    static QString event(const QJsonObject& fields) {
        return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    }

    FakeTerminalLauncher terminal;
    ScopedService<TerminalLauncher> terminalInPlace{terminal};
    FakeOpenPanel panel;
    ScopedService<OpenPanel> panelInPlace{panel};
    FakeWorkspace workspace;
    ScopedService<Workspace> workspaceInPlace{workspace};
    FakeFileReveal reveal;
    ScopedService<FileReveal> revealInPlace{reveal};
    DonationNudge nudge;
    std::unique_ptr<SwitchCompilerView> page;
};

} // namespace quelm::test
