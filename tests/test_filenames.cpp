// Files in folders whose names have letters outside ASCII ("C:\Users\Jiří",
// a game folder "Hry-Výsadek-ž"): written, read back, listed, renamed and
// removed through the platform's file functions. Linux takes any name;
// under Wine these tests hold Windows to the same (scripts/windows/test.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/filenames.h"
#include "platform/listfile.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "support.h"

using namespace testing_support;

namespace {

// A folder of the test's own in the temporary folder, named with such
// letters; removed with all it holds.
struct CzechFolder {
    std::string root;
    CzechFolder() {
        const long long now = std::chrono::steady_clock::now().time_since_epoch().count();
        root = plat::utf8_path(std::filesystem::temp_directory_path()) + "/vysadek-názvy-" + std::to_string(now);
        EXPECT_TRUE(plat::make_folders(root)) << root;
    }
    ~CzechFolder() {
        std::error_code ec;
        std::filesystem::remove_all(plat::native_path(root), ec);
    }
};

}  // namespace

TEST(FileNames, SettingsAndProgressInAFolderNamedJiriAreReadBack) {
    CzechFolder t;
    const std::string folder = t.root + "/Jiří/vysadek";
    const std::string settings = folder + "/settings.ini";
    plat::Settings s;
    s.music_volume = 30;
    s.effects_volume = 70;
    s.language = "en";
    plat::write_settings_file(settings, s);  // makes the folders on the way
    EXPECT_EQ(plat::file_kind(folder), plat::FileKind::Folder);
    EXPECT_EQ(plat::file_kind(settings), plat::FileKind::File);
    std::vector<std::string> warnings;
    EXPECT_EQ(plat::read_settings_file(settings, warnings), s);
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings[0]);

    const std::string progress = folder + "/al0.dat";
    plat::progress_in_file(progress);
    plat::progress_write(4);
    EXPECT_EQ(plat::progress_read(), 4);
    EXPECT_EQ(plat::folder_entries(folder), (std::vector<std::string>{"al0.dat", "settings.ini"}));  // no temporaries
    plat::progress_reset();

    // The other functions, a name with such letters on both sides.
    const std::string copy = folder + "/kopie-ž.ini", moved = folder + "/přesunuto.ini";
    EXPECT_TRUE(plat::copy_file_to_new(settings, copy));
    EXPECT_FALSE(plat::copy_file_to_new(settings, copy));  // taken
    EXPECT_EQ(plat::rename_file(copy, moved), "");
    EXPECT_EQ(plat::read_file(moved), plat::read_file(settings));
    const std::vector<uint8_t> bytes = plat::read_whole_file(moved);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plat::format_settings(s));
    EXPECT_EQ(plat::file_size(moved), bytes.size());
    EXPECT_EQ(plat::last_part(moved), "přesunuto.ini");
    EXPECT_EQ(plat::parent_folder(moved), folder);
    EXPECT_TRUE(plat::remove_file(moved));
    EXPECT_EQ(plat::file_kind(moved), plat::FileKind::Missing);
}

// A language's picture lists (data/LANG/*.dat) stand in for the Czech ones
// in a game folder of such a name too.
TEST(FileNames, AGameFolderNamedHryVysadekKeepsItsEnglishPictures) {
    CzechFolder t;
    const std::string folder = t.root + "/Hry-Výsadek-ž";
    ASSERT_TRUE(plat::make_folders(folder + "/data/en"));
    const std::string built = built_game_dir() + "/data/";
    const std::vector<std::string> english = plat::folder_entries(built + "en");
    ASSERT_FALSE(english.empty());
    for (const std::string& name : english)
        ASSERT_TRUE(plat::copy_file_to_new(built + "en/" + name, folder + "/data/en/" + name));
    ASSERT_TRUE(plat::copy_file_to_new(built + "texty.dat", folder + "/data/texty.dat"));
    plat::set_game_dir(folder);
    plat::use_language("en");
    for (const std::string& name : english) EXPECT_EQ(plat::resolve("data/" + name), folder + "/data/en/" + name);
    plat::use_language("cs");
    for (const std::string& name : english) EXPECT_EQ(plat::resolve("data/" + name), folder + "/data/" + name);
    plat::set_game_dir(built_game_dir());
}
