#pragma once

// The stand-in for the native Switch build tool (tests/fixtures/nxnative), for the test programs that
// run builds. Header-only.

#include "support/TestSupport.h"
#include "switchbuild/BuildStore.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace quelm::test {

// Copies the stand-in build script into `folder` ("scripts/build_ipa_from_nsp.py"); returns the folder.
inline QString installFakeBuildTool(const QString& folder) {
    QFile script(test::sourcePath(QStringLiteral("fixtures/nxnative/scripts/build_ipa_from_nsp.py")));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    writeFile(folder + QStringLiteral("/scripts/build_ipa_from_nsp.py"), script.readAll());
    return folder;
}

// What the stand-in recorded: one argument list per run.
inline QList<QStringList> fakeBuildToolCalls(const QString& folder) {
    QList<QStringList> calls;
    for (const QByteArray& line : readFile(folder + QStringLiteral("/calls.jsonl")).split('\n')) {
        if (line.isEmpty()) continue;
        QStringList args;
        for (const QJsonValue& v : QJsonDocument::fromJson(line).array()) args << v.toString();
        calls << args;
    }
    return calls;
}

// A Switch game in `folder` with one base file.
inline GameInfo switchGame(const QString& folder, const QString& name, const QString& titleID) {
    GameInfo game;
    game.folder = folder;
    game.name = name;
    game.titleID = titleID;
    game.files = {
        GameFile{folder + QStringLiteral("/") + name + QStringLiteral(" [") + titleID + QStringLiteral("][v0].nsp"),
                 titleID, 0}};
    return game;
}

// Sets an environment variable for the lifetime of the guard (the build tool reads its part from it).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name),
          had_(qEnvironmentVariableIsSet(name)),
          old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace quelm::test
