/*
 * Tests the config-file editors against temporary files: INI merges through
 * ConfigFiles::mergeINIFile, YAML section edits through Emulators::setYAMLValue and its text form,
 * and game-folder additions to the Cemu settings XML through Emulators::addCemuGamePath. Each
 * file-level test writes input under the test home, runs one edit and checks two things: the
 * returned EditResult outcome and the bytes left on disk. The parameterised suites read a before
 * file from a golden folder. When the outcome is written they compare the result with the folder's
 * after file; otherwise they require the input bytes to be unchanged. The text-level tests call
 * the InText functions directly and touch no files.
 */
#include "Golden.h"

#include "emulators/ConfigEditors.h"
#include "emulators/EmulatorLookup.h"
#include "platform/Log.h"
#include "support/ScopedService.h"
#include "support/fakes/CapturedLog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using namespace test;

class ConfigFileEdits : public test::HomeTest {
protected:
    // Tests read its lines member to see what a failed edit reported. The non-UTF-8 test expects
    // exactly one line naming both the path and the encoding. The folder test only needs some line
    // to be present.
    CapturedLog log;
};

// ---- Reading and writing ----

TEST_F(ConfigFileEdits, MergeKeepsAByteOrderMarkAndWritesOnlyWhenTheTextChanges) {
    const QString path = home("bom.ini");
    writeFile(path, QByteArray("\xEF\xBB\xBF[A]\nk = 1\n"));
    // The file opens with a UTF-8 byte order mark. The merge must keep those three bytes ahead of
    // the [A] section while it replaces k's value 1 with 2.
    EXPECT_TRUE(ConfigFiles::mergeINIFile(path, s("A"), {{s("k"), s("2")}}, s(" = ")).isWritten());
    EXPECT_EQ(readFile(path), QByteArray("\xEF\xBB\xBF[A]\nk = 2\n"));

    // The second merge asks for the value the file already holds, so the text does not change. The
    // outcome must be unchanged, and the modification time taken here must not move, which shows
    // no write happened.
    const QDateTime before = QFileInfo(path).lastModified();
    const EditResult again = ConfigFiles::mergeINIFile(path, s("A"), {{s("k"), s("2")}}, s(" = "));
    EXPECT_EQ(again.outcome, EditResult::Outcome::unchanged);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
}

TEST_F(ConfigFileEdits, AFileThatIsNotUtf8IsLeftUntouchedAndReported) {
    const QString path = home("latin1.ini");
    // The byte after Pok is not valid UTF-8, so the merge refuses the whole file instead of
    // guessing an encoding.
    const QByteArray bytes("[A]\nname = Pok\xE9mon\n");
    writeFile(path, bytes);
    const EditResult r = ConfigFiles::mergeINIFile(path, s("A"), {{s("k"), s("v")}}, s(" = "));
    EXPECT_EQ(r.outcome, EditResult::Outcome::problem);
    // The file keeps exactly the bytes written above, even though the edit targeted a different
    // key.
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(path)) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains(s("UTF-8")));
}

TEST_F(ConfigFileEdits, MissingFilesAndFoldersAreNeverCreatedOrWritten) {
    // A missing target gives the missing outcome for both the INI and the YAML editor, and neither
    // creates the file.
    EXPECT_EQ(ConfigFiles::mergeINIFile(home("none.ini"), s("A"), {{s("k"), s("v")}}, s(" = ")).outcome,
              EditResult::Outcome::missing);
    EXPECT_FALSE(QFileInfo::exists(home("none.ini")));
    EXPECT_EQ(Emulators::setYAMLValue(home("none.yml"), s("Video"), s("k"), s("v")).outcome,
              EditResult::Outcome::missing);
    EXPECT_FALSE(QFileInfo::exists(home("none.yml")));

    // A folder stands where the file should be. It exists but cannot be read as a file, so the
    // outcome is problem rather than missing, and it is logged.
    QDir().mkpath(home("folder.ini"));
    EXPECT_EQ(ConfigFiles::mergeINIFile(home("folder.ini"), s("A"), {{s("k"), s("v")}}, s(" = ")).outcome,
              EditResult::Outcome::problem);
    EXPECT_TRUE(log.lines.isEmpty() == false);
}

TEST_F(ConfigFileEdits, AFailedWriteIsReportedAndLeavesTheFile) {
    // A name so long that the temporary file beside it cannot be made (whoever runs the test).
    const QString path = writeFile(home(QString(250, QLatin1Char('n')) + s(".ini")), "[A]\nk = 1\n");
    // An empty returned path means the setup itself failed. In that case the merge would never
    // reach its write step.
    ASSERT_FALSE(path.isEmpty());
    const EditResult r = ConfigFiles::mergeINIFile(path, s("A"), {{s("k"), s("2")}}, s(" = "));
    EXPECT_EQ(r.outcome, EditResult::Outcome::problem);
    // The problem text starts with "could not write", and the original k = 1 survives because the
    // failed write left the file alone.
    EXPECT_TRUE(r.problem.startsWith(s("could not write"))) << r.problem.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("[A]\nk = 1\n"));
}

TEST_F(ConfigFileEdits, TheBackupIsWrittenOnceAndNeverReplaced) {
    const QString path = writeFile(home("x.ini"), "first\n");
    // backupPath appends a fixed suffix to the config path. The next lines read the backup through
    // that same name.
    EXPECT_EQ(ConfigFiles::backupPath(path), path + s(".vuzedeza-backup"));
    EXPECT_TRUE(ConfigFiles::writeBackupOnce(path, "first\n"));
    // The second call still reports success, yet the backup keeps the first text: once a backup
    // exists it is not replaced.
    EXPECT_TRUE(ConfigFiles::writeBackupOnce(path, "second\n"));
    EXPECT_EQ(readFile(path + s(".vuzedeza-backup")), QByteArray("first\n"));
}

// ---- YAML ----

struct YAMLCase {
    // Names a golden folder under yaml/ that holds before.yml and, for written cases, after.yml.
    // section, key and value are passed to setYAMLValue, and outcome is what that call must
    // return.
    const char* folder;
    const char* section;
    const char* key;
    const char* value;
    EditResult::Outcome outcome;
};

class YAMLGolden : public ConfigFileEdits, public ::testing::WithParamInterface<YAMLCase> {};

TEST_P(YAMLGolden, MatchesTheGoldenFile) {
    const YAMLCase& c = GetParam();
    const QString folder = s("yaml/") + s(c.folder);
    const QByteArray before = golden(folder + s("/before.yml"));
    // Every case edits the same path under the test home, created here from the golden before
    // text.
    const QString path = writeFile(home("Library/Application Support/rpcs3/config.yml"), before);
    const EditResult r = Emulators::setYAMLValue(path, s(c.section), s(c.key), s(c.value));
    EXPECT_EQ(r.outcome, c.outcome) << r.problem.toStdString();
    // Only a written outcome has an after file; any other outcome must leave the bytes of
    // before.yml in place.
    if (c.outcome == EditResult::Outcome::written)
        expectGolden(readFile(path), folder + s("/after.yml"));
    else
        EXPECT_EQ(readFile(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, YAMLGolden,
    ::testing::Values(
        // The two-space key of the section changes; the deeper key of the same name and other sections stay.
        YAMLCase{"nested-key", "Video", "Resolution Scale", "150", EditResult::Outcome::written},
        // Quoted values are written as given; a quoted key is the same key.
        YAMLCase{"quoted-values", "Video", "Renderer", "\"Metal\"", EditResult::Outcome::written},
        YAMLCase{"missing-key", "Video", "Resolution Scale", "300", EditResult::Outcome::written},
        YAMLCase{"crlf", "Video", "Resolution Scale", "150", EditResult::Outcome::written},
        // No top-level "Video:" line (an indented one does not count): nothing is written.
        YAMLCase{"missing-section", "Video", "Resolution Scale", "150", EditResult::Outcome::problem}),
    [](const ::testing::TestParamInfo<YAMLCase>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so hyphens are
        // dropped: missing-key becomes missingkey.
        QString n = s(info.param.folder);
        n.remove(QLatin1Char('-'));
        return n.toStdString();
    });

TEST(YAMLText, QuotedKeyIsReplacedNotDuplicated) {
    // The single-quoted key matches the plain key Resolution Scale. Its line is therefore
    // rewritten unquoted with the new value, rather than a second line being added. The
    // double-quoted neighbour keeps its quotes.
    const auto out = Emulators::setYAMLValueInText(s("Video:\n  'Resolution Scale': '100'\n  \"Frame limit\": 60\n"),
                                                   s("Video"), s("Resolution Scale"), s("150"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->toStdString(), "Video:\n  Resolution Scale: 150\n  \"Frame limit\": 60\n");
}

TEST(YAMLText, SettingTheSameValueTwiceGivesTheSameText) {
    const QString text = s("Video:\n  Renderer: Vulkan\nAudio:\n  x: 1\n");
    const auto once = Emulators::setYAMLValueInText(text, s("Video"), s("Resolution Scale"), s("150"));
    ASSERT_TRUE(once);
    // The missing key is inserted as the first two-space entry right after the section line,
    // before Renderer.
    EXPECT_EQ(once->toStdString(), "Video:\n  Resolution Scale: 150\n  Renderer: Vulkan\nAudio:\n  x: 1\n");
    // Running the edit again on its own output gives equal text, so repeated calls settle on one
    // result.
    EXPECT_EQ(Emulators::setYAMLValueInText(*once, s("Video"), s("Resolution Scale"), s("150")), once);
}

TEST(YAMLText, SectionsItCannotEditSafelyAreLeftAlone) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Adding a two-space entry to any of these sections would mix indent styles or YAML forms. So
    // the edit returns no text and puts a reason in problem.
    const Case cases[] = {
        {"Video:\n    Renderer: Vulkan\n", "entries indented by four spaces"},
        {"Video:\n  - one\n  - two\n", "a list"},
        {"Video:\n \tRenderer: Vulkan\n", "a tab"},
        {"Video:\n Renderer: Vulkan\n", "one space"},
        {"Video: {Renderer: Vulkan}\n", "a flow mapping on the section line"},
    };
    for (const Case& c : cases) {
        QString problem;
        EXPECT_FALSE(Emulators::setYAMLValueInText(s(c.text), s("Video"), s("Resolution Scale"), s("1"), &problem))
            << c.why;
        EXPECT_FALSE(problem.isEmpty()) << c.why;
    }
    // The newline in this value would start a new top-level Audio line, so the value is refused.
    EXPECT_FALSE(Emulators::setYAMLValueInText(s("Video:\n"), s("Video"), s("k"), s("1\nAudio: x")));
    // Keys that would not read back as a two-space entry of the section.
    for (const char* key : {" Scale", "- Scale", "\tScale"})
        EXPECT_FALSE(Emulators::setYAMLValueInText(s("Video:\n  Renderer: Vulkan\n"), s("Video"), s(key), s("1")))
            << key;
    // Comments and blank lines inside the section do not count as entries.
    const auto ok =
        Emulators::setYAMLValueInText(s("Video:\n# note\n\n  Renderer: Vulkan\n"), s("Video"), s("k"), s("1"));
    ASSERT_TRUE(ok);
    // The new key goes straight after Video:, above the comment and the blank line, which stay
    // where they were.
    EXPECT_EQ(ok->toStdString(), "Video:\n  k: 1\n# note\n\n  Renderer: Vulkan\n");
}

// ---- Cemu ----

struct CemuCase {
    // Names a folder under cemu/ with before.xml and, when written, after.xml. gamePath is the
    // game file whose containing folder is added.
    const char* folder;
    const char* gamePath;
    EditResult::Outcome outcome;
};

class CemuGolden : public ConfigFileEdits, public ::testing::WithParamInterface<CemuCase> {};

TEST_P(CemuGolden, MatchesTheGoldenFile) {
    const CemuCase& c = GetParam();
    const QString folder = s("cemu/") + s(c.folder);
    const QByteArray before = golden(folder + s("/before.xml"));
    // The settings file lives at the fixed cemuSettingsPath, so each case overwrites it with its
    // before text.
    writeFile(Emulators::cemuSettingsPath(), before);
    const EditResult r = Emulators::addCemuGamePath(s(c.gamePath));
    EXPECT_EQ(r.outcome, c.outcome) << r.problem.toStdString();
    if (c.outcome == EditResult::Outcome::written)
        expectGolden(readFile(Emulators::cemuSettingsPath()), folder + s("/after.xml"));
    else
        EXPECT_EQ(readFile(Emulators::cemuSettingsPath()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CemuGolden,
    ::testing::Values(CemuCase{"empty-list", "/Users/me/Games/Wii U/Zelda.wud", EditResult::Outcome::written},
                      CemuCase{"list", "/Users/me/Games/Wii U/Zelda/code/U-King.rpx", EditResult::Outcome::written},
                      CemuCase{"no-list", "/Users/me/Games/Wii U/Mario Kart.WUA", EditResult::Outcome::written},
                      // Only the empty TV device changes when the folder is listed already.
                      CemuCase{"already-listed", "/Users/me/Games/Wii U/Zelda.wux", EditResult::Outcome::written},
                      CemuCase{"ampersand", "/Users/me/Games/Mario & Luigi <EU>/game.iso",
                               EditResult::Outcome::written},
                      // A document that does not parse is left alone, even though it has a </content> end.
                      CemuCase{"malformed", "/Users/me/Games/Zelda.wud", EditResult::Outcome::problem},
                      CemuCase{"no-content", "/Users/me/Games/Zelda.wud", EditResult::Outcome::problem}),
    [](const ::testing::TestParamInfo<CemuCase>& info) {
        // Same renaming as the YAML suite: already-listed becomes alreadylisted.
        QString n = s(info.param.folder);
        n.remove(QLatin1Char('-'));
        return n.toStdString();
    });

TEST_F(ConfigFileEdits, CemuIsLeftAloneWhileItRunsForOtherFilesAndWhenMissing) {
    const QByteArray before = golden(s("cemu/empty-list/before.xml"));
    writeFile(Emulators::cemuSettingsPath(), before);
    {
        // This is a copy of the real lookup with only isRunning replaced, reporting the cemu id as
        // running. The scoped service holds it for the inner block alone.
        Emulators::Lookup cemuRunning = Emulators::programLookup();
        cemuRunning.isRunning = [](const QString& id) { return id == u"cemu"; };
        ScopedService<Emulators::Lookup> cemuRunningInPlace{cemuRunning};
        EXPECT_EQ(Emulators::addCemuGamePath(s("/g/Zelda.wud")).outcome, EditResult::Outcome::skipped);
    }
    // Outside the block the emulator no longer counts as running, but a .nsp file and a path
    // without an extension are skipped as well. The next check confirms that none of the three
    // calls changed the file.
    EXPECT_EQ(Emulators::addCemuGamePath(s("/g/Zelda.nsp")).outcome, EditResult::Outcome::skipped);
    EXPECT_EQ(Emulators::addCemuGamePath(s("/g/Zelda")).outcome, EditResult::Outcome::skipped);
    EXPECT_EQ(readFile(Emulators::cemuSettingsPath()), before);

    QFile::remove(Emulators::cemuSettingsPath());
    // With the settings file removed, the outcome is missing and the file is not recreated.
    EXPECT_EQ(Emulators::addCemuGamePath(s("/g/Zelda.wud")).outcome, EditResult::Outcome::missing);
    EXPECT_FALSE(QFileInfo::exists(Emulators::cemuSettingsPath()));
}

TEST(CemuText, AddingTheSameFolderTwiceChangesNothingMore) {
    const QString text = s("<content>\n    <GamePaths/>\n</content>\n");
    const auto once = Emulators::addCemuGamePathInText(text, s("/a/b/game.wud"));
    ASSERT_TRUE(once);
    // other.rpx sits in the same /a/b folder as game.wud, so the second add returns exactly the
    // first output.
    EXPECT_EQ(Emulators::addCemuGamePathInText(*once, s("/a/b/other.rpx")), once);
}

TEST(CemuText, AFolderXMLCannotHoldIsNotWritten) {
    QString problem;
    // The \x01 control character is not allowed in XML text. The add therefore returns no text and
    // sets a non-empty problem.
    EXPECT_FALSE(Emulators::addCemuGamePathInText(s("<content>\n</content>\n"), s("/a/b\x01/game.wud"), &problem));
    EXPECT_FALSE(problem.isEmpty());
}

} // namespace
} // namespace quelm
