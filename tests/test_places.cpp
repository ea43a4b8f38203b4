// Where the game finds its data and keeps its progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/places.h"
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
    } cases[] = {
        {"/somewhere", build, {shared}, "/somewhere"},  // --game-dir always wins
        {"", build, {shared}, build},                   // a build folder or unpacked archive
        {"", bin, {moved, shared}, shared},             // installed: first folder holding data/
        {"", bin, {}, "."},                             // nothing found: the working directory
        {"", "", {empty}, "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::choose_game_dir(c.given, c.exe, c.installed), c.expected) << c.exe;
}

TEST(Places, AWritableGameFolderKeepsItsProgressFile) {
    GameDir dir("3\r\n");
    TempTree t;
    plat::set_game_dir(dir.path);
    EXPECT_TRUE(plat::folder_writable(dir.path + "/data"));
    EXPECT_EQ(plat::place_progress_file("data/al0.dat", t.dir("user", false)), dir.path + "/data/al0.dat");
    plat::write_number_line("data/al0.dat", 4);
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
    EXPECT_EQ(plat::place_progress_file("data/al0.dat", user), user + "/al0.dat");
    for (const char* name : {"data/al0.dat", "data\\al0.dat"}) EXPECT_EQ(plat::resolve(name), user + "/al0.dat");
    EXPECT_EQ(plat::resolve("data/al1.dat"), game_dir + "/data/al1.dat");  // only the progress file moves
    EXPECT_FALSE(plat::read_first_int("data/al0.dat").has_value());    // nothing shipped, nothing seeded
    plat::write_number_line("data\\al0.dat", 5);
    EXPECT_EQ(read_file(user + "/al0.dat"), "5\r\n");
    plat::set_game_dir(game_dir);  // a new game directory starts without the move
    EXPECT_EQ(plat::resolve("data/al0.dat"), game_dir + "/data/al0.dat");
}
