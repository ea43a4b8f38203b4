// Where the game finds its data and keeps its progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/filenames.h"
#include "platform/places.h"
#include "platform/progress.h"
#include "platform/textfile.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct TempTree {
    fs::path root = fs::temp_directory_path() / ("vysadek-places-" + std::to_string(::getpid()));
    TempTree() { fs::remove_all(root); }
    ~TempTree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A folder, with a data/ folder inside when asked.
    std::string dir(const std::string& name, bool with_data) {
        fs::create_directories(root / name);
        if (with_data) fs::create_directories(root / name / "data");
        return (root / name).string();
    }
};

}  // namespace

TEST(Places, TheGameDirectoryIsTheGivenOneThenBesideTheProgramThenTheInstalledOne) {
    TempTree t;
    const std::string build = t.dir("build", true), bin = t.dir("bin", false), shared = t.dir("share", true),
                      moved = t.dir("moved", false), empty = t.dir("empty", false);
    struct Case {
        std::string given, exe;
        std::vector<std::string> installed;
        std::string expected;
        bool is_installed;
    } cases[] = {
        {"/somewhere", build, {shared}, "/somewhere", false},  // --game-dir always wins
        {"", build, {shared}, build, false},                   // a build folder or unpacked archive
        {"", bin, {moved, shared}, shared, true},              // installed: first folder holding data/
        {"", bin, {}, ".", false},                             // nothing found: the working directory
        {"", "", {empty}, ".", false},
    };
    for (const Case& c : cases) {
        const plat::GameDirChoice got = plat::choose_game_dir(c.given, c.exe, c.installed);
        EXPECT_EQ(got.dir, c.expected) << c.exe;
        EXPECT_EQ(got.installed, c.is_installed) << c.exe;
    }
}

TEST(Places, AWritableGameFolderKeepsItsProgressFile) {
    GameDir dir("3\r\n");
    TempTree t;
    plat::set_game_dir(dir.path);
    EXPECT_TRUE(plat::folder_writable(dir.path + "/data"));
    EXPECT_EQ(plat::place_progress_file("data/al0.dat", false, t.dir("user", false)), dir.path + "/data/al0.dat");
    plat::progress_write(4);
    EXPECT_EQ(dir.read_progress(), "4\r\n");
    EXPECT_FALSE(fs::exists(t.root / "user" / "al0.dat"));
    EXPECT_FALSE(fs::exists(dir.path + "/data/.vysadek-write-test"));  // the probe is gone
}

TEST(Places, AnUnwritableGameFolderSendsTheProgressToTheUserFolder) {
    TempTree t;
    // No data/ folder at all can be written; the user folder is made on demand.
    const std::string game_dir = t.dir("game", false), user = (t.root / "xdg" / "vysadek").string();
    plat::set_game_dir(game_dir);
    EXPECT_FALSE(plat::folder_writable(game_dir + "/data"));
    EXPECT_EQ(plat::place_progress_file("data/al0.dat", false, user), user + "/al0.dat");
    for (const char* name : {"data/al0.dat", "data\\al0.dat"}) EXPECT_EQ(plat::resolve(name), user + "/al0.dat");
    EXPECT_EQ(plat::resolve("data/al1.dat"), game_dir + "/data/al1.dat");  // only the progress file moves
    EXPECT_FALSE(plat::progress_read().has_value());    // nothing shipped, nothing seeded
    EXPECT_EQ(plat::progress_name(), user + "/al0.dat");
    plat::progress_write(5);
    EXPECT_EQ(read_file(user + "/al0.dat"), "5\r\n");
    plat::set_game_dir(game_dir);  // a new game directory starts without the move
    EXPECT_EQ(plat::resolve("data/al0.dat"), game_dir + "/data/al0.dat");
}

TEST(Places, AnInstalledCopyKeepsItsProgressInTheUserFolderEvenWhenItCouldWriteItsOwn) {
    // Run as root, an installed copy could write the package's own file.
    GameDir dir("3\r\n");
    TempTree t;
    const std::string user = (t.root / "xdg" / "vysadek").string();
    plat::set_game_dir(dir.path);
    ASSERT_TRUE(plat::folder_writable(dir.path + "/data"));
    EXPECT_EQ(plat::place_progress_file("data/al0.dat", true, user), user + "/al0.dat");
    EXPECT_EQ(read_file(user + "/al0.dat"), "3\r\n");  // seeded from the shipped file
    plat::progress_write(4);
    EXPECT_EQ(read_file(user + "/al0.dat"), "4\r\n");
    EXPECT_EQ(dir.read_progress(), "3\r\n");  // the package's file is left alone
}

TEST(Places, AReadOnlyUserFolderStillReadsTheShippedProgressAndNamesTheUserFileOnWrite) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    GameDir dir("3\r\n");
    TempTree t;
    const std::string user = t.dir("user", false);
    fs::permissions(user, fs::perms::owner_read | fs::perms::owner_exec);
    plat::set_game_dir(dir.path);
    EXPECT_EQ(plat::place_progress_file("data/al0.dat", true, user), user + "/al0.dat");
    EXPECT_EQ(plat::progress_read(), 3);  // not "missing or damaged": the shipped file is intact
    try {
        plat::progress_write(4);
        ADD_FAILURE() << "the write into a read-only folder succeeded";
    } catch (const plat::Error& e) {
        EXPECT_NE(std::string(e.what()).find(user + "/al0.dat"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(temporaries_beside(user + "/al0.dat").empty());
    fs::permissions(user, fs::perms::owner_all);
}

TEST(Places, TheUserFoldersFollowTheXdgRules) {
    struct Case {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        std::string expected;
    } cases[] = {
        {"/x/data", "/home/p", "/x/data"},
        {nullptr, "/home/p", "/home/p/.local/share"},
        {"", "/home/p", "/home/p/.local/share"},
        {"relative/data", "/home/p", "/home/p/.local/share"},  // a relative value is ignored
        {"relative/data", nullptr, ""},
        {nullptr, "relative-home", ""},
    };
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    const std::string keep_xdg = old_xdg ? old_xdg : "", keep_home = old_home ? old_home : "";
    for (const Case& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else ::unsetenv("XDG_DATA_HOME");
        if (c.home) ::setenv("HOME", c.home, 1);
        else ::unsetenv("HOME");
        EXPECT_EQ(plat::xdg_base("XDG_DATA_HOME", ".local/share"), c.expected)
            << (c.xdg ? c.xdg : "<unset>") << ", " << (c.home ? c.home : "<unset>");
    }
    if (old_xdg) ::setenv("XDG_DATA_HOME", keep_xdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (old_home) ::setenv("HOME", keep_home.c_str(), 1);
    else ::unsetenv("HOME");
}

// Two copies of the game saving the same file at once (two windows, a
// window and a headless run with --progress) each write a temporary file of
// their own and rename it over the file: neither write fails, the file holds
// one of the two texts whole, and no temporary file is left.
TEST(Places, TwoCopiesWritingOneFileAtOnceNeverShareATemporaryFile) {
    TempTree t;
    const std::string path = t.dir("both", false) + "/al0.dat";
    const std::string first = plat::temporary_name(path), second = plat::temporary_name(path);
    EXPECT_NE(first, second);  // two writes of one copy
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind(path + "." + std::to_string(::getpid()) + "-", 0), 0u) << name;  // beside it
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    }
    // Long texts of different lengths, so that two writers in one file would
    // leave a mixture.
    const std::string texts[2] = {std::string(3000, 'a') + "\r\n", std::string(5000, 'b') + "\r\n"};
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            int status = 0;
            try {
                for (int i = 0; i < 100; ++i) plat::replace_file(path, texts[w]);
            } catch (const plat::Error& e) {
                std::fprintf(stderr, "writer %d: %s\n", w, e.what());
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (int w = 0; w < 2; ++w) {
        int status = -1;
        ASSERT_EQ(::waitpid(writers[w], &status, 0), writers[w]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << " failed";
    }
    const std::string now = read_file(path);
    EXPECT_TRUE(now == texts[0] || now == texts[1]) << now.size() << " bytes, a mixture";
    EXPECT_EQ(plat::folder_entries(t.root.string() + "/both"), std::vector<std::string>{"al0.dat"});
}
