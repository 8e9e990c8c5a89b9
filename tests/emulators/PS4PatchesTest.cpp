/*
 * Tests PS4 patch support end to end: building an index from serials to patch files out of the
 * community repository's archive, choosing 60 FPS patches by serial and version, refreshing that
 * index over HTTP from a local server, and writing shadPS4's patch folder. The PS4Patches fixture,
 * built on PatchServiceTest, adds helpers that serve the repository's API record and branch
 * archive, run an asynchronous refresh or status lookup until its callback fires, and build the
 * index straight from an archive on disk. All tests share the fixture's home folder, server,
 * requester and endpoints. The index's age is set with ageFile: six days counts as fresh and eight
 * as stale.
 */
#include "FpsSupport.h"

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "platform/Archive.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;
using FPSPatch::Status;

namespace {

// Prefix of every patch XML inside the archive: the archive's top folder for the main branch, then
// patches/xml/. An XML file outside this prefix, such as the top-level README.xml in the index
// test, is not indexed.
const QByteArray kTop = "PS4-PS5-Game-Patch-main/patches/xml/";

// Attributes of one Metadata element for patchXml. The title is fixed, and the note defaults to
// empty so that only the note-rule cases pass one. An AppVer of "mask" fits any game version, as
// the choice test shows.
QList<std::pair<QString, QString>> meta(const char* name, const char* appVer, const char* note = "") {
    return {{QStringLiteral("Title"), QStringLiteral("Bloodlines")},
            {QStringLiteral("Name"), QString::fromUtf8(name)},
            {QStringLiteral("Note"), QString::fromUtf8(note)},
            {QStringLiteral("AppVer"), QString::fromUtf8(appVer)}};
}

// The repository as served: one file with three patches for CUSA00001 (one fits version 01.05).
QByteArray repositoryZip() {
    // Other.xml lists two serials in one file, so the refresh tests can check that the second
    // serial, CUSA00003, reaches the index too.
    return makeArchive({
        {kTop + "Bloodlines.xml",
         patchXml({QStringLiteral("CUSA00001")},
                  {meta("60 FPS", "01.05"), meta("Skip intro", "01.05"), meta("60 FPS", "01.00")})},
        {kTop + "Other.xml",
         patchXml({QStringLiteral("CUSA00002"), QStringLiteral("CUSA00003")}, {meta("Unlocked framerate", "mask")})},
    });
}

// Fixture whose helpers wrap the asynchronous FPSPatch calls so each test reads as straight-line
// code.
class PS4Patches : public PatchServiceTest {
protected:
    // The branch goes into both the API record and the archive route, so a test can check that the
    // download follows the record's default_branch.
    void serveRepository(const QByteArray& zip, const QByteArray& branch = "main") {
        server.route(QStringLiteral("/repos/community/PS4-PS5-Game-Patch"), 200,
                     "{\"default_branch\":\"" + branch + "\"}");
        server.route(QStringLiteral("/community/PS4-PS5-Game-Patch/zip/refs/heads/") + QString::fromUtf8(branch), 200,
                     zip);
    }

    // The lambda captures result by reference, which is sound only because waitUntil blocks until
    // it is set. On a timeout this returns nullopt, so EXPECT_EQ(refresh(), true) fails instead of
    // hanging.
    std::optional<bool> refresh() {
        std::optional<bool> result;
        FPSPatch::refreshPS4Patches(&requester, [&](bool ok) { result = ok; });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    // Looks up the game as a "ps4" entry run by "shadps4". If no answer arrives, checking() is
    // returned, which no test expects, so the comparison fails visibly.
    Status lookup(const QString& path) {
        std::optional<Status> result;
        FPSPatch::status(&requester, GameEntry::make(QStringLiteral("Bloodlines"), QStringLiteral("ps4"), path),
                         QStringLiteral("shadps4"), [&](Status s) { result = s; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(Status::checking());
    }

    // Builds the index from an archive written under the home folder.
    bool build(const QByteArray& archive) {
        // The archive is consumed: the index test checks that download.zip is gone after a build.
        const QString path = writeFile(home(QStringLiteral("download.zip")), archive);
        return FPSPatch::buildPS4Index(path, FPSPatch::ps4RepositoryFolder());
    }
};

} // namespace

// ps4TitleIDAndVersion accepts either eboot.bin or the game folder and reads TITLE_ID and APP_VER
// from sce_sys/param.sfo.
TEST_F(PS4Patches, SerialAndVersionWithUpdateFolders) {
    const QString game = writePS4Game(home(QStringLiteral("games")), QStringLiteral("CUSA00001"), "CUSA00001", "01.00");
    auto ids = FPSPatch::ps4TitleIDAndVersion(game + QStringLiteral("/eboot.bin"));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->first, QStringLiteral("CUSA00001"));
    EXPECT_EQ(ids->second, QStringLiteral("01.00"));

    // A sibling folder named after the serial with "-patch" overrides the base version: 01.00
    // becomes 01.20.
    writeFile(home(QStringLiteral("games/CUSA00001-patch/sce_sys/param.sfo")),
              sfo({{"TITLE_ID", "CUSA00001"}, {"APP_VER", "01.20"}}));
    EXPECT_EQ(FPSPatch::ps4TitleIDAndVersion(game)->second, QStringLiteral("01.20"));
    // The "-UPDATE" folder takes precedence over "-patch" even though its 01.10 is lower, so the
    // folder name decides, not the larger version.
    writeFile(home(QStringLiteral("games/CUSA00001-UPDATE/sce_sys/param.sfo")),
              sfo({{"TITLE_ID", "CUSA00001"}, {"APP_VER", "01.10"}}));
    EXPECT_EQ(FPSPatch::ps4TitleIDAndVersion(game)->second, QStringLiteral("01.10"));

    // writePS4Game without a version writes no APP_VER. The serial is still returned, with an
    // empty version.
    const QString bare = writePS4Game(home(QStringLiteral("games")), QStringLiteral("Bare"), "CUSA00009");
    EXPECT_EQ(FPSPatch::ps4TitleIDAndVersion(bare)->second, std::nullopt);

    // A TITLE_ID that is not a serial counts as none: it never becomes a file name.
    for (const QByteArray& bad : {QByteArray("../../evil"), QByteArray("cusa00001"), QByteArray("CUSA0000/")}) {
        // The folder is named by the hex of the bad ID, so the folder itself stays a valid name.
        // The three IDs cover path climbing, lower case and a trailing slash.
        const QString odd = writePS4Game(home(QStringLiteral("odd")), QString::fromUtf8(bad.toHex()), bad);
        EXPECT_FALSE(FPSPatch::ps4TitleIDAndVersion(odd)) << bad.constData();
    }
}

// For a serial listed in two files, the file read later (b.xml) wins. Blanks and newlines around
// an ID are trimmed. Unterminated XML, a non-Patch root, and XML outside patches/xml all add no
// serials.
TEST_F(PS4Patches, IndexMapsSerialsToTheLaterFileAndSkipsOthers) {
    ASSERT_TRUE(build(makeArchive({
        {kTop + "a.xml",
         patchXml({QStringLiteral("CUSA00001"), QStringLiteral("  CUSA00007\n ")}, {meta("60 FPS", "mask")})},
        {kTop + "b.xml", patchXml({QStringLiteral("CUSA00001")}, {meta("60 FPS", "mask")})},
        {kTop + "broken.xml", "<Patch><TitleID><ID>CUSA00005</ID></TitleID>"},
        {kTop + "wrongroot.XML", "<Other><TitleID><ID>CUSA00006</ID></TitleID></Other>"},
        {"PS4-PS5-Game-Patch-main/README.xml", patchXml({QStringLiteral("CUSA00008")}, {})},
    })));
    // Index values are absolute paths: the repository folder, then the file's path inside the
    // archive.
    const QString repo = FPSPatch::ps4RepositoryFolder();
    const QByteArray json = readFile(FPSPatch::ps4IndexPath());
    EXPECT_FALSE(json.contains('\n')); // compact
    const QJsonObject index = QJsonDocument::fromJson(json).object();
    // Only CUSA00001 and CUSA00007 appear: CUSA00005, CUSA00006 and CUSA00008 came from skipped
    // files.
    EXPECT_EQ(index.keys(), (QStringList{QStringLiteral("CUSA00001"), QStringLiteral("CUSA00007")}));
    EXPECT_EQ(index.value(QStringLiteral("CUSA00001")).toString(),
              repo + QStringLiteral("/") + QString::fromUtf8(kTop) + QStringLiteral("b.xml"));
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("download.zip"))));
    // The ".incoming" folder next to the repository is a staging place that must not outlive a
    // build.
    EXPECT_FALSE(QFileInfo::exists(repo + QStringLiteral(".incoming")));
}

// For a game at 01.05, three patches are chosen. "60 FPS" fits by version and "60 FPS (any)" by
// mask. "Performance mode" counts because its name is silent on frame rate and its note says 60
// fps. "60FPS old" is left out because "1.05" is not the string "01.05". So are "Skip intro", the
// 30 fps-capped unlock and the resolution patch.
TEST_F(PS4Patches, ChoiceFollowsTheSixtyFPSRuleAndTheVersion) {
    ASSERT_TRUE(build(makeArchive(
        {{kTop + "g.xml", patchXml({QStringLiteral("CUSA00001")},
                                   {meta("60 FPS", "01.05"), meta("60 FPS (any)", "mask"), meta("60FPS old", "1.05"),
                                    meta("Skip intro", "01.05"), meta("FPS unlock", "01.05", "Caps at 30 fps"),
                                    meta("Resolution", "01.05", "Use with 60 fps"),
                                    meta("Performance mode", "01.05", "Runs at 60 fps")})}})));
    const QString versioned = writePS4Game(home(QStringLiteral("games")), QStringLiteral("A"), "CUSA00001", "01.05");
    auto choice = FPSPatch::ps4Patches(versioned);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->names, (QStringList{QStringLiteral("60 FPS"), QStringLiteral("60 FPS (any)"),
                                          QStringLiteral("Performance mode")}));

    // Without a known version, every AppVer fits, so "60FPS old" joins the list in file order.
    const QString unversioned = writePS4Game(home(QStringLiteral("games")), QStringLiteral("B"), "CUSA00001");
    EXPECT_EQ(FPSPatch::ps4Patches(unversioned)->names,
              (QStringList{QStringLiteral("60 FPS"), QStringLiteral("60 FPS (any)"), QStringLiteral("60FPS old"),
                           QStringLiteral("Performance mode")}));

    // A serial missing from the index gives no choice at all, not an empty one.
    EXPECT_FALSE(FPSPatch::ps4Patches(writePS4Game(home(QStringLiteral("games")), QStringLiteral("C"), "CUSA09999")));
}

// A fresh index answers without the network. A stale one is refreshed, but kept if the download
// fails. With no index and no network, the refresh reports failure.
TEST_F(PS4Patches, FreshAndStaleIndexWithoutNetwork) {
    ASSERT_TRUE(build(repositoryZip()));
    const QByteArray index = readFile(FPSPatch::ps4IndexPath());

    // Six days old: answered from disk without a request.
    ageFile(FPSPatch::ps4IndexPath(), 6);
    EXPECT_EQ(refresh(), true);
    EXPECT_TRUE(server.requests().isEmpty());

    // Eight days old and no network: the older index is used.
    endpoints = localEndpoints(QUrl(closed.base()));
    ageFile(FPSPatch::ps4IndexPath(), 8);
    EXPECT_EQ(refresh(), true);
    // The stale index is left byte for byte as it was.
    EXPECT_EQ(readFile(FPSPatch::ps4IndexPath()), index);
    const QString game = writePS4Game(home(QStringLiteral("games")), QStringLiteral("G"), "CUSA00001", "01.05");
    EXPECT_EQ(lookup(game), Status::available(QStringLiteral("60 FPS")));

    // No index and no network.
    QFile::remove(FPSPatch::ps4IndexPath());
    // With nothing on disk to fall back to, the refresh fails, and the lookup reports the download
    // message instead of "no patch".
    EXPECT_EQ(refresh(), false);
    EXPECT_EQ(lookup(game), Status::unavailable(QStringLiteral(
                                "Couldn't download the PS4 patch list. Check your Internet connection.")));
}

// The API record is fetched first, then the zip of the branch it names. Both requests go to the
// local server in that order.
TEST_F(PS4Patches, DownloadsTheDefaultBranchOrFallsBackToMain) {
    serveRepository(repositoryZip(), "trunk");
    EXPECT_EQ(refresh(), true);
    ASSERT_EQ(server.paths(), (QStringList{QStringLiteral("/repos/community/PS4-PS5-Game-Patch"),
                                           QStringLiteral("/community/PS4-PS5-Game-Patch/zip/refs/heads/trunk")}));
    // Requests carry the application's name as their User-Agent.
    EXPECT_EQ(server.requests()[0].userAgent, QByteArray("Quelm"));
    EXPECT_TRUE(
        QJsonDocument::fromJson(readFile(FPSPatch::ps4IndexPath())).object().contains(QStringLiteral("CUSA00003")));

    // An error answer from the API, or a branch name that would change the address: "main".
    for (const auto& record :
         {LocalServer::Route{500, "{\"message\":\"rate limited\"}"},
          LocalServer::Route{200, "{\"default_branch\":\"../../evil\"}"},
          LocalServer::Route{200, "{\"default_branch\":\"a?b=c\"}"}, LocalServer::Route{200, "not json"}}) {
        // Each round ages the index to eight days, so refresh() must download again, and clears
        // the log, so paths() holds this round's requests alone.
        server.clearRequests();
        ageFile(FPSPatch::ps4IndexPath(), 8);
        server.route(QStringLiteral("/repos/community/PS4-PS5-Game-Patch"), record);
        server.route(QStringLiteral("/community/PS4-PS5-Game-Patch/zip/refs/heads/main"), 200, repositoryZip());
        EXPECT_EQ(refresh(), true);
        // Whatever the record says (an HTTP error, a branch with "../" or "?", or text that is not
        // JSON), the second request is the archive of "main".
        EXPECT_EQ(server.paths().value(1), QStringLiteral("/community/PS4-PS5-Game-Patch/zip/refs/heads/main"))
            << record.body.constData();
    }
}

// Two refreshes started before either ends get two answers but cause one API request and one
// archive download.
TEST_F(PS4Patches, TwoRefreshesShareOneRun) {
    serveRepository(repositoryZip());
    std::optional<bool> first, second;
    FPSPatch::refreshPS4Patches(&requester, [&](bool ok) { first = ok; });
    FPSPatch::refreshPS4Patches(&requester, [&](bool ok) { second = ok; });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_TRUE(*first && *second);
    EXPECT_EQ(server.requests().size(), 2); // one record, one archive
}

// Deleting a requester before the answer drops its callback, while the shared refresh still
// finishes for the remaining requester.
TEST_F(PS4Patches, ARefreshAnswersOnlyTheRequestersStillThere) {
    serveRepository(repositoryZip());
    auto gone = std::make_unique<QObject>();
    bool goneAnswered = false;
    std::optional<bool> kept;
    FPSPatch::refreshPS4Patches(gone.get(), [&](bool) { goneAnswered = true; });
    FPSPatch::refreshPS4Patches(&requester, [&](bool ok) { kept = ok; });
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
    EXPECT_TRUE(*kept);
    EXPECT_FALSE(goneAnswered);
}

// Each bad download fails the rebuild: bytes that are no archive, an archive without patch files,
// and one with an entry escaping its folder. The refresh still reports success from the old index.
TEST_F(PS4Patches, FailedRefreshKeepsTheOldRepositoryAndIndex) {
    ASSERT_TRUE(build(repositoryZip()));
    const QByteArray index = readFile(FPSPatch::ps4IndexPath());
    const QString game = writePS4Game(home(QStringLiteral("games")), QStringLiteral("G"), "CUSA00001", "01.05");

    const QList<QByteArray> badArchives{
        "this is not an archive",
        makeArchive({{"PS4-PS5-Game-Patch-main/README.md", "nothing to index"}}),
        makeArchive({{kTop + "x.xml", patchXml({QStringLiteral("CUSA00001")}, {})}, {"../escaped.xml", "x"}}),
    };
    for (const QByteArray& bad : badArchives) {
        ageFile(FPSPatch::ps4IndexPath(), 8);
        serveRepository(bad);
        // The result is true because a usable index exists, not because the new archive was
        // accepted.
        EXPECT_EQ(refresh(), true); // the old index can still be read
        EXPECT_EQ(readFile(FPSPatch::ps4IndexPath()), index);
        EXPECT_EQ(lookup(game), Status::available(QStringLiteral("60 FPS")));
        // Only index.json and repo remain in the patch folder, so no staging folder or partial
        // download is left behind.
        EXPECT_EQ(QDir(FPSPatch::ps4PatchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("index.json"), QStringLiteral("repo")}));
    }
}

// Every hostile archive makes build fail and writes neither an index nor a staging folder. The
// cases are an absolute path, "..", a symlink climbing out or pointing at an absolute path, and a
// hard link to a path outside.
TEST_F(PS4Patches, HostileArchivesExtractNothingOutsideTheirFolder) {
    const QByteArray good = patchXml({QStringLiteral("CUSA00001")}, {meta("60 FPS", "mask")});
    // The process ID keeps this temporary path apart from other test runs.
    const QString outside =
        QDir::tempPath() + QStringLiteral("/quelm-fps-escaped-%1.xml").arg(QCoreApplication::applicationPid());
    const QList<std::pair<const char*, QByteArray>> cases{
        {"absolute path", makeArchive({{kTop + "a.xml", good}, {outside.toUtf8(), "gotcha"}})},
        {"dot dot", makeArchive({{kTop + "a.xml", good}, {"x/../../../escaped.xml", "gotcha"}})},
        {"link leaving", makeArchive({{"PS4-PS5-Game-Patch-main/up", "../../..", ArchiveEntry::Type::symlink},
                                      {"PS4-PS5-Game-Patch-main/up/escaped.xml", "gotcha"}})},
        {"absolute link", makeArchive({{kTop + "a.xml", "/etc/passwd", ArchiveEntry::Type::symlink}})},
        {"hard link",
         makeArchive({{kTop + "a.xml", good}, {kTop + "b.xml", "../../../escaped.xml", ArchiveEntry::Type::hardlink}},
                     false)},
    };
    for (const auto& [name, archive] : cases) {
        EXPECT_FALSE(build(archive)) << name;
        EXPECT_FALSE(QFile::exists(FPSPatch::ps4IndexPath())) << name;
        EXPECT_FALSE(QFileInfo::exists(FPSPatch::ps4RepositoryFolder() + QStringLiteral(".incoming"))) << name;
    }
    EXPECT_FALSE(QFile::exists(outside));
    // Walks the whole home folder, hidden and system entries included, so an escaped file anywhere
    // would fail the test.
    QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) EXPECT_FALSE(it.next().endsWith(QStringLiteral("escaped.xml"))) << it.filePath().toStdString();

    // Links that stay inside the folder are fine.
    const QString safe =
        writeFile(home(QStringLiteral("safe.zip")),
                  makeArchive({{"top/a/x.xml", good}, {"top/a/link.xml", "../a/x.xml", ArchiveEntry::Type::symlink}}));
    // nullopt means unpacking reported no error. A symlink whose target, resolved from the link's
    // own folder, stays inside the output folder is accepted.
    EXPECT_EQ(unpackArchive(safe, home(QStringLiteral("out"))), std::nullopt);
    EXPECT_EQ(readFile(home(QStringLiteral("out/top/a/link.xml"))), good);
    // Unlike the symlink above, this hard link's target is written from the archive root
    // ("top/x.xml"). It is written as safe.tar.
    const QString tar =
        writeFile(home(QStringLiteral("safe.tar")),
                  makeArchive({{"top/x.xml", good}, {"top/y.xml", "top/x.xml", ArchiveEntry::Type::hardlink}}, false));
    EXPECT_EQ(unpackArchive(tar, home(QStringLiteral("out2"))), std::nullopt);
    EXPECT_EQ(readFile(home(QStringLiteral("out2/top/y.xml"))), good);
}

// Covers each user-facing message: a missing serial, available names, and none for a known or
// unknown version. An emulator without patch support gets an empty message.
TEST_F(PS4Patches, StatusMessages) {
    // No PARAM.SFO: the serial message, without any request.
    writeFile(home(QStringLiteral("games/Nothing/eboot.bin")), "ELF");
    EXPECT_EQ(lookup(home(QStringLiteral("games/Nothing/eboot.bin"))),
              Status::unavailable(QStringLiteral("Quelm can't read this game's serial (sce_sys/param.sfo).")));
    // The serial check comes before any network use, so an unreadable game sends no request.
    EXPECT_TRUE(server.requests().isEmpty());

    ASSERT_TRUE(build(makeArchive({{kTop + "g.xml", patchXml({QStringLiteral("CUSA00001")},
                                                             {meta("A 60fps", "mask"), meta("B uncapped fps", "01.05"),
                                                              meta("C 60fps", "01.00")})}})));
    // Names are joined by ", " in file order. "C 60fps" is left out because it is for 01.00.
    EXPECT_EQ(lookup(writePS4Game(home(QStringLiteral("games")), QStringLiteral("G"), "CUSA00001", "01.05")),
              Status::available(QStringLiteral("A 60fps, B uncapped fps")));
    EXPECT_EQ(lookup(writePS4Game(home(QStringLiteral("games")), QStringLiteral("H"), "CUSA04444", "01.05")),
              Status::unavailable(QStringLiteral("No 60 FPS patch for this game (version 01.05) yet.")));
    // When the game has no version, the message leaves out the version clause.
    EXPECT_EQ(lookup(writePS4Game(home(QStringLiteral("games")), QStringLiteral("I"), "CUSA04444")),
              Status::unavailable(QStringLiteral("No 60 FPS patch for this game yet.")));

    // Emulators without patches.
    std::optional<Status> other;
    FPSPatch::status(&requester, GameEntry::make(QStringLiteral("X"), QStringLiteral("gba"), QStringLiteral("/x.gba")),
                     QStringLiteral("mgba"), [&](Status s) { other = s; });
    ASSERT_TRUE(waitUntil([&] { return other.has_value(); }));
    // An empty unavailable message for other emulators, not an error text.
    EXPECT_EQ(*other, Status::unavailable(QString()));
}

// ---- shadPS4's patch folder -------------------------------------------------------------------------------

TEST_F(PS4Patches, ShadPS4PatchFilesAndList) {
    // The synced copy gets an isEnabled attribute on every Metadata element, matched by name
    // alone.
    QByteArray repoFile = patchXml({QStringLiteral("CUSA00001")},
                                   {meta("60 FPS", "01.05"), meta("Skip intro", "01.05"), meta("60 FPS", "01.00")});
    // A patch that already carries the attribute in the repository.
    repoFile.replace("Name=\"Skip intro\"", "Name=\"Skip intro\" isEnabled=\"true\"");
    ASSERT_TRUE(
        build(makeArchive({{kTop + "Bloodlines.xml", repoFile},
                           {kTop + "Other.xml", patchXml({QStringLiteral("CUSA00002")}, {meta("60 FPS", "mask")})}})));
    const QString folder = FPSPatch::shadPS4PatchFolder();
    const QString game = writePS4Game(home(QStringLiteral("games")), QStringLiteral("G"), "CUSA00001", "01.05");
    const QString other = writePS4Game(home(QStringLiteral("games")), QStringLiteral("O"), "CUSA00002");

    // The other game is synced first, so files.json ends up listing two games.
    FPSPatch::syncShadPS4Patches(other, true);
    FPSPatch::syncShadPS4Patches(game + QStringLiteral("/eboot.bin"), true);
    const QByteArray written = readFile(folder + QStringLiteral("/CUSA00001.xml"));
    expectGolden(written, QStringLiteral("fps/CUSA00001.xml"));
    // The 01.00 "60 FPS" patch is also enabled, because enabling goes by name and not by AppVer.
    EXPECT_EQ(written.count("isEnabled=\"true\""), 2); // both patches named "60 FPS": matched by name only
    EXPECT_EQ(written.count("isEnabled="), 3);
    expectGolden(readFile(folder + QStringLiteral("/files.json")), QStringLiteral("fps/files-two-games.json"));

    // 60 FPS off: this game's file and entry go, the other game's stay.
    FPSPatch::syncShadPS4Patches(game, false);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/CUSA00001.xml")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/CUSA00002.xml")));
    expectGolden(readFile(folder + QStringLiteral("/files.json")), QStringLiteral("fps/files-one-game.json"));

    // A files.json of another shape is replaced by one built from the current game alone (the old one is kept aside).
    writeFile(folder + QStringLiteral("/files.json"), "{\"CUSA00002.xml\": \"not an array\"}");
    FPSPatch::syncShadPS4Patches(game, true);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(folder + QStringLiteral("/files.json"))).object().keys(),
              QStringList{QStringLiteral("CUSA00001.xml")});
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("files.json.*")}, QDir::Files).size(), 1);

    // A game the index lacks: removed even with 60 FPS on; a game without a serial: nothing is touched.
    writeFile(folder + QStringLiteral("/CUSA07777.xml"), "<Patch/>");
    // A serial the index lacks has no patches to enable, so its stale XML is deleted even with 60
    // FPS on.
    FPSPatch::syncShadPS4Patches(writePS4Game(home(QStringLiteral("games")), QStringLiteral("U"), "CUSA07777"), true);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/CUSA07777.xml")));
    const QByteArray list = readFile(folder + QStringLiteral("/files.json"));
    // A path without param.sfo yields no serial, and files.json stays byte for byte the same.
    FPSPatch::syncShadPS4Patches(home(QStringLiteral("games/none/eboot.bin")), true);
    EXPECT_EQ(readFile(folder + QStringLiteral("/files.json")), list);
}

// Patch files in the repository's own form: the 60 FPS switch turns on the 60 FPS patch alone, not
// the resolution patches or the 30 FPS pacing fix whose notes speak of it.
TEST_F(PS4Patches, OnlyTheSixtyFPSPatchIsSwitchedOn) {
    // Uses copies of real repository files as golden data. Three serials across two files must
    // each get exactly one enabled patch, named "60 FPS".
    QList<ArchiveEntry> entries;
    for (const char* file : {"Hogwarts Legacy.xml", "Final Fantasy XV.xml"})
        entries.append({kTop + file, golden(QStringLiteral("fps/repo/") + QString::fromUtf8(file))});
    ASSERT_TRUE(build(makeArchive(entries)));
    const QString folder = FPSPatch::shadPS4PatchFolder();
    const QList<std::pair<QByteArray, QByteArray>> games{
        {"CUSA12771", "01.06"}, {"CUSA12824", "01.06"}, {"CUSA01633", "01.27"}};
    for (const auto& [serial, version] : games) {
        const QString game = writePS4Game(home(QStringLiteral("games")), QString::fromUtf8(serial), serial, version);
        EXPECT_EQ(lookup(game), Status::available(QStringLiteral("60 FPS"))) << serial.constData();
        // The lookup and the written file must agree: the status names "60 FPS", and only that
        // patch carries isEnabled="true".
        FPSPatch::syncShadPS4Patches(game, true);
        const auto written =
            FPSPatch::parseXml(readFile(folder + QLatin1Char('/') + QString::fromUtf8(serial) + ".xml"));
        ASSERT_TRUE(written) << serial.constData();
        QStringList enabled;
        // std::as_const selects the const metadata() overload, so the loop only reads the parsed
        // document.
        for (const FPSPatch::XmlNode* patch : std::as_const(*written).metadata())
            if (patch->attribute(QStringLiteral("isEnabled")) == QStringLiteral("true"))
                enabled << patch->attribute(QStringLiteral("Name")).value_or(QString());
        EXPECT_EQ(enabled, QStringList{QStringLiteral("60 FPS")}) << serial.constData();
    }
}
