/*
 * Tests the 60 FPS unlock in two parts. Force60Test calls BuildStore::unlock60FPS with the shell
 * answered by the fixture's fake command runner (shells). It checks the guards, how the tool's
 * output becomes the message, and that a patch rescans the game and starts a build once one is
 * possible. Force60ToolTest runs the bundled script with a real /usr/bin/python3 on small games
 * made here. nso() wraps chosen code words in a module and nsp() puts that module in a PFS0
 * container, so the patched file can be compared byte for byte.
 */
#include "BuildFixture.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class Force60Test : public test::BuildTest {
protected:
    // Runs the pass and waits for its answer.
    std::pair<bool, QString> unlock(const QString& folder) {
        // Stays empty until the callback runs; waitUntil gives it up to 20000 ms, and value_or
        // turns a missing answer into a failure pair so the comparison fails instead of throwing.
        std::optional<std::pair<bool, QString>> answer;
        store->unlock60FPS(folder, [&](bool ok, const QString& message) { answer = {ok, message}; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 20000));
        return answer.value_or(std::pair{false, QStringLiteral("no answer")});
    }
    // The answer pattern escapes the dot, while commandsWith is given the plain name. The fake
    // tool always exits with 1, so whether a run counts as success has to come from its output.
    void toolAnswers(const QString& output) { shells.answer(QStringLiteral("quelm_force60\\.py"), {1, output}); }
    qsizetype toolRuns() const { return shells.commandsWith(QStringLiteral("quelm_force60.py")).size(); }
    QString folder() { return home(QStringLiteral("Games/Zelda")); }
};

// The guards are checked in this order: no tool folder, a running build, an update check in
// progress. None of them runs the tool or writes to the log.
TEST_F(Force60Test, NothingRunsWithoutACheckoutDuringABuildOrACheck) {
    makeStore();
    EXPECT_EQ(unlock(folder()), std::pair(false, QStringLiteral("nxnative is needed (“Install everything” button).")));
    store->setNxnativePath(tool());
    store->setState(BuildState::running());
    EXPECT_EQ(unlock(folder()), std::pair(false, QStringLiteral("A game is being built")));
    store->setState(BuildState::idle());
    store->updateNxnative(false);
    EXPECT_EQ(unlock(folder()), std::pair(false, QStringLiteral("Checking for updates…")));
    EXPECT_EQ(toolRuns(), 0);
    EXPECT_TRUE(store->log().isEmpty());
}

TEST_F(Force60Test, TheToolsAnswerBecomesTheMessage) {
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    makeStore();
    struct Case {
        const char* output;
        QString message;
    };
    // The error text is used as it is. A missing or non-string error, or an ok that is not true,
    // gives the generic message. Output that is not JSON is passed on whole, and empty output
    // gives the generic message.
    const Case cases[] = {
        {"{\"ok\": false, \"error\": \"Aucun plafond\"}\n", QStringLiteral("Aucun plafond")}, // as it is
        {"{\"ok\": false}\n", QStringLiteral("The 60 FPS tool failed.")},
        {"{\"ok\": 1, \"error\": 5}\n", QStringLiteral("The 60 FPS tool failed.")},
        {"Traceback\n  File x\nValueError: bad\n", QStringLiteral("Traceback\n  File x\nValueError: bad\n")},
        {"", QStringLiteral("The 60 FPS tool failed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // A fresh fake runner per case replaces the fixture's runner through ScopedService and is
        // put back when the case ends.
        FakeCommandRunner local;
        local.answer(QStringLiteral("quelm_force60\\.py"), {1, QString::fromUtf8(c.output)});
        test::ScopedService<CommandRunner> inPlace{local};
        EXPECT_EQ(unlock(folder()), std::pair(false, c.message));
    }
    EXPECT_TRUE(store->log().isEmpty()); // the log is written only on success
    // The store has written the tool script to disk at force60ToolPath.
    EXPECT_TRUE(QFileInfo::exists(BuildStore::force60ToolPath()));
}

// The tool's output carries a progress line before the JSON result, and an ok true result counts
// as success despite exit code 1. The target starts at ios to show that the patch switches it.
TEST_F(Force60Test, AfterAPatchTheGameIsScannedAndABuildStartsWhenReady) {
    test::writeFile(folder() + QStringLiteral("/Zelda [0100000000010000][v0].nsp"), QByteArray());
    toolAnswers(QStringLiteral("patching…\n{\"ok\": true, \"field\": \"Application.targetFrameRate\", "
                               "\"build_id\": \"0123ABCD\"}\n"));
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    UserDefaults::standard().set(QStringLiteral("ownCopiesConfirmed"), true);
    makeStore();
    store->setPlatform(Platform::ios);
    // The chosen interpreter is the bare name; the fake shell resolves it through command -v, and
    // the store keeps the full path it gets back.
    setChosenPython(QStringLiteral("python3"));
    shells.answer(QStringLiteral("command -v python3"), {0, QStringLiteral("/usr/bin/python3\n")});
    shells.answer(QStringLiteral(" -c 'import json"), {0, QStringLiteral("[]\n")});

    // Not ready: no key file. The log has the tool's line, the game and target changed, no build runs.
    EXPECT_EQ(unlock(folder()), std::pair(false, QStringLiteral("Add your prod.keys.")));
    // The success line is built from the field and build_id in the tool's JSON.
    EXPECT_EQ(store->log(),
              QStringList{QStringLiteral("60 FPS: field Application.targetFrameRate in main build 0123ABCD")});
    ASSERT_TRUE(store->game());
    EXPECT_EQ(store->game()->folder, folder());
    EXPECT_EQ(store->platform(), Platform::mac);
    EXPECT_EQ(store->state(), BuildState::idle());
    // The interpreter was looked for first, and the tool run with it and the two folders.
    EXPECT_EQ(chosenPython(), QStringLiteral("/usr/bin/python3"));
    // The last tool command single-quotes the interpreter, the script, the tool folder and the
    // game folder.
    EXPECT_EQ(shells.commandsWith(QStringLiteral("quelm_force60.py")).last(),
              QStringLiteral("'/usr/bin/python3' '") + BuildStore::force60ToolPath() + QStringLiteral("' '") +
                  store->nxnativePath() + QStringLiteral("' '") + folder() + u'\'');

    // Ready: a build of the patched game starts.
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "wait");
    store->setKeysPath(test::writeFile(home(QStringLiteral("prod.keys")), "k"));
    EXPECT_EQ(unlock(folder()), std::pair(true, QStringLiteral("Frame cap found and removed. Rebuilding the game…")));
    EXPECT_EQ(store->state(), BuildState::running());
    EXPECT_FALSE(store->autoFixed());
    store->cancelBuild();
    ASSERT_TRUE(waitForEnd());
}

// ---- the tool itself, on a small game made here -------------------------------------------------------

constexpr quint32 kMov30 = 0x528003C0;
// kMov30 and kMov60 are the two code words the tool is expected to swap: each kMov30 in front of
// the cap call becomes kMov60.
constexpr quint32 kMov60 = 0x52800780;

// Builds a call word from byte offsets: the distance in words, masked to 26 bits, is put into the
// low bits. For example, bl(8, 0x30) gives (48 − 8) / 4 = 10.
quint32 bl(int from, int to) { return 0x94000000u | (quint32((to - from) / 4) & 0x3FFFFFF); }

// An NSO module whose uncompressed code holds `words`; the loader checks its hash.
QByteArray nso(const QList<quint32>& words, quint32 flags = 8) {
    // The words are stored little-endian; this text follows a 0x100-byte header. The header holds
    // the magic, the flags at 0x0C, the text's start (0x100) and size, and a fixed build ID at
    // 0x40. It also holds the SHA-256 of the text at 0xA0. The default flags are 8; the compressed
    // case passes 9.
    QByteArray text;
    for (quint32 w : words) {
        char b[4];
        qToLittleEndian(w, b);
        text.append(b, 4);
    }
    QByteArray out(0x100, '\0');
    out.replace(0, 4, "NSO0");
    const auto put = [&](int at, quint32 v) { qToLittleEndian(v, out.data() + at); };
    put(0x0C, flags);
    put(0x10, 0x100);
    put(0x18, quint32(text.size()));
    out.replace(0x40, 8, QByteArray::fromHex("0123456789ABCDEF"));
    out.replace(0xA0, 32, QCryptographicHash::hash(text, QCryptographicHash::Sha256));
    return out + text;
}

// A plain PFS0 container with one "main" entry.
QByteArray nsp(const QByteArray& main) {
    // A 16-byte header, one 24-byte entry and an 8-byte name table. The header holds one entry and
    // a table size of 8. The entry has offset zero and the module's size, and the table holds
    // "main" ending in a zero byte. The module follows directly.
    QByteArray out(16 + 24 + 8, '\0');
    out.replace(0, 4, "PFS0");
    qToLittleEndian(quint32(1), out.data() + 4);
    qToLittleEndian(quint32(8), out.data() + 8);
    qToLittleEndian(quint64(main.size()), out.data() + 16 + 8);
    out.replace(40, 5, QByteArray("main\0", 5));
    return out + main;
}

// The tool's last JSON line and the game file's bytes after the run.
struct ToolRun {
    QJsonObject answer;
    QByteArray file;
};

// Copies the script from the Qt resources into the temporary home and writes the container under a
// base-game name. An empty nxnative folder is made, then the script runs with both folders and up
// to 30 s to finish. Only the last line of output is parsed; a line that is not a JSON object
// gives an empty object.
ToolRun runTool(const test::TempHome& home, const QByteArray& container) {
    QFile resource(QStringLiteral(":/resources/quelm_force60.py"));
    EXPECT_TRUE(resource.open(QIODevice::ReadOnly));
    const QString script = test::writeFile(home(QStringLiteral("quelm_force60.py")), resource.readAll());
    const QString game = test::writeFile(home(QStringLiteral("Game/Game [0100000000010000][v0].nsp")), container);
    QDir().mkpath(home(QStringLiteral("nxnative")));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {script, home(QStringLiteral("nxnative")), home(QStringLiteral("Game"))});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    return {QJsonDocument::fromJson(lines.last()).object(), test::readFile(game)};
}

// Both calls, from bytes 8 and 20, reach byte 0x30, the last word, so every kMov30 leads to one
// function. Words 1 and 4 become kMov60, and the file must equal a freshly built module of the
// patched code, hash included. The untouched bytes are kept in a .quelm60.bak copy.
TEST(Force60ToolTest, LiftsTheCapWhenEveryThirtyGoesToOneFunction) {
    test::TempHome home;
    const QList<quint32> code = {0xD503201F, kMov30,     bl(8, 0x30), 0xD503201F, kMov30,     bl(20, 0x30), 0xD503201F,
                                 0xD503201F, 0xD503201F, 0xD503201F,  0xD503201F, 0xD503201F, 0xD65F03C0};
    const ToolRun run = runTool(home, nsp(nso(code)));
    EXPECT_EQ(run.answer.value(QLatin1String("ok")), QJsonValue(true));
    EXPECT_EQ(run.answer.value(QLatin1String("field")).toString(), QStringLiteral("Application.targetFrameRate"));
    EXPECT_EQ(run.answer.value(QLatin1String("build_id")).toString(), QStringLiteral("0123456789ABCDEF"));
    QList<quint32> patched = code;
    patched[1] = kMov60;
    patched[4] = kMov60;
    EXPECT_EQ(run.file, nsp(nso(patched))); // the code and its hash
    EXPECT_EQ(test::readFile(home(QStringLiteral("Game/Game [0100000000010000][v0].nsp.quelm60.bak"))), nsp(nso(code)));
}

TEST(Force60ToolTest, ChangesNothingWhenTheCapCannotBeToldApart) {
    struct Case {
        const char* name;
        QByteArray container;
        QString error;
    };
    // The calls from bytes 4 and 12 reach 0x20 and 0x24, two different functions, so the cap
    // cannot be told apart.
    const QList<quint32> twoTargets = {kMov30, bl(4, 0x20), kMov30, bl(12, 0x24), 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"two functions", nsp(nso(twoTargets)),
         QStringLiteral("Several calls could be the frame cap; nothing was changed.")},
        {"no call", nsp(nso({kMov30, 0xD503201F, 0, 0})),
         QStringLiteral("No 30 FPS frame cap was found in the game's code.")},
        {"compressed", nsp(nso({kMov30, bl(4, 8)}, 9)),
         QStringLiteral("The game's code is compressed; Quelm can only patch an uncompressed module.")},
        {"not a container", QByteArray("NCA3 encrypted"),
         QStringLiteral("No readable game executable in the .nsp files (a plain PFS0 with a \"main\" entry).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const ToolRun run = runTool(home, c.container);
        EXPECT_EQ(run.answer.value(QLatin1String("ok")), QJsonValue(false));
        EXPECT_EQ(run.answer.value(QLatin1String("error")).toString(), c.error);
        // Every refusal leaves the game file byte for byte as it was.
        EXPECT_EQ(run.file, c.container);
    }
}

} // namespace
