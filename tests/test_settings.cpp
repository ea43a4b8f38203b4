// The player's settings: the file read whatever it holds, written safely,
// and the screen that changes them (driven as a headless run drives it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "../fuzz/readers.h"

#include "platform/display.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/texts.h"
#include "platform/system.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path root = fs::temp_directory_path() / ("vysadek-settings-" + std::to_string(::getpid()));
    TempFolder() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
        return (root / name).string();
    }
};

plat::Settings with(void (*change)(plat::Settings&)) {
    plat::Settings s;
    change(s);
    return s;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Keys by name, as the file names them.
int key(const char* name) { return plat::key_from_name(name); }

}  // namespace

TEST(Settings, EveryEntryThatCannotBeUsedKeepsItsDefaultWithOneWarningNamingTheLine) {
    using S = plat::Settings;
    struct Case {
        const char* what;
        std::string text;
        S expected;
        std::vector<std::string> warnings;  // each a fragment of one warning line, in order
    } cases[] = {
        {"empty", "", S{}, {}},
        {"comments and blank lines", "# a comment\n\n; another\n   \n", S{}, {}},
        {"every entry",
         "music = 40\neffects = 0\nfullscreen = no\nscaling = whole\npixels = sharp\nmotion = smooth\nlanguage = en\n"
         "key_jump = space\nkey_pause = f1\n",
         with([](S& s) {
             s.music_volume = 40;
             s.effects_volume = 0;
             s.fullscreen = false;
             s.whole_scaling = true;
             s.sharp_pixels = true;
             s.smooth_motion = true;
             s.language = "en";
             s.keys[plat::Jump] = key("space");
             s.keys[plat::Pause] = key("f1");
         }),
         {}},
        {"Windows line ends and spaces", "music=30\r\n  effects   =  70  \r\n",
         with([](S& s) {
             s.music_volume = 30;
             s.effects_volume = 70;
         }),
         {}},
        {"damaged values", "music = loud\nfullscreen = maybe\nlanguage = Deutsch\neffects = 5x\n", S{},
         {"f:1: music", "f:2: fullscreen", "f:3: language", "f:4: effects"}},
        {"damaged scaling and motion", "scaling = 2x\npixels = crisp\nmotion = fluid\n", S{},
         {"f:1: scaling takes fill or whole", "f:2: pixels takes smooth or sharp",
          "f:3: motion takes exact or smooth"}},
        {"out of range", "music = 101\neffects = -5\nmusic = 99999\n", S{}, {"f:1:", "f:2:", "f:3:"}},
        {"the touch controls at their ends", "touch_size = 60\ntouch_transparency = 0\n",
         with([](S& s) {
             s.touch_size = 60;
             s.touch_transparency = 0;
         }),
         {}},
        {"the touch controls past their ends",
         "touch_size = 59\ntouch_size = 161\ntouch_transparency = 81\ntouch_transparency = -1\n", S{},
         {"f:1: touch_size takes 60 to 160", "f:2: touch_size", "f:3: touch_transparency takes 0 to 80",
          "f:4: touch_transparency"}},
        {"a line without '='", "music 50\neffects = 20\n", with([](S& s) { s.effects_volume = 20; }),
         {"f:1: 'music 50' is not an entry"}},
        {"unknown entries", "colour = blue\nkey_fire = x\nmusic = 10\n", with([](S& s) { s.music_volume = 10; }),
         {"f:1: unknown entry 'colour'", "f:2: unknown entry 'key_fire'"}},
        {"a repeated entry: the last line counts", "music = 10\neffects = 30\nmusic = 20\n",
         with([](S& s) {
             s.music_volume = 20;
             s.effects_volume = 30;
         }),
         {"f:3: music is given again (first on line 1)"}},
        {"a repeated damaged entry is said once", "music = 10\nmusic = x\n", S{}, {"f:2: music takes"}},
        {"keys that are no keys or may not be bound", "key_left = nothing\nkey_jump = esc\nkey_pause = f2\n", S{},
         {"f:1: key_left: no key is called 'nothing'", "f:2: key_jump: 'esc' cannot be bound",
          "f:3: key_pause: 'f2' cannot be bound"}},
        {"two actions on one key: the later line loses it", "key_left = j\nkey_jump = j\n",
         with([](S& s) { s.keys[plat::WalkLeft] = key("j"); }), {"f:2: key_jump: j is key_left already"}},
        {"a key taken from an action left at its default: they change places", "key_weapon1 = 2\n",
         with([](S& s) {
             s.keys[plat::Weapon1] = key("2");
             s.keys[plat::Weapon2] = key("1");
         }),
         {}},
        {"a swap written out", "key_left = right\nkey_right = left\n",
         with([](S& s) {
             s.keys[plat::WalkLeft] = key("right");
             s.keys[plat::WalkRight] = key("left");
         }),
         {}},
        {"bytes that are no text", std::string("music = \xff\xfe\0\x01\n", 12), S{}, {"f:1: music"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const S got = plat::parse_settings(c.text, "f", warnings);
        EXPECT_EQ(plat::format_settings(got), plat::format_settings(c.expected)) << c.what;
        ASSERT_EQ(warnings.size(), c.warnings.size()) << c.what << "\n" << joined(warnings);
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << c.what << ": " << warnings[i];
    }
}

// Files as editors and mishaps leave them (tests/settings/): every line end
// (CR LF, LF, CR alone) ends a line, a byte-order mark is no part of the
// first entry, and what a warning quotes from a line cannot act on the
// terminal: control characters and bytes that are no UTF-8 are shown
// escaped, letters as they are.
TEST(Settings, FilesFromOtherEditorsReadAsWrittenAndWarningsQuoteThemHarmlessly) {
    using S = plat::Settings;
    struct Case {
        const char* file;
        S expected;
        std::vector<std::string> warnings;  // each a fragment of one warning line, in order
    } cases[] = {
        {"notepad-bom.ini",  // Notepad's UTF-8: a byte-order mark and CR LF
         with([](S& s) {
             s.music_volume = 30;
             s.effects_volume = 70;
         }),
         {}},
        {"old-mac.ini",  // CR alone; the warning names the fourth line
         with([](S& s) {
             s.music_volume = 30;
             s.effects_volume = 70;
         }),
         {"old-mac.ini:4: fullscreen takes yes or no, not 'maybe'"}},
        {"mixed-line-ends.ini",
         with([](S& s) {
             s.music_volume = 30;
             s.effects_volume = 70;
             s.fullscreen = false;
             s.language = "en";
         }),
         {"mixed-line-ends.ini:6: key_pause: no key is called 'nothing'"}},
        {"terminal-escapes.ini",
         S{},
         {":1: unknown entry '\\x1b]0;owned\\x07\\x1b[2J'",
          ":2: music takes 0 to 100 (per cent), not '\\x1b[31mred\\x1b[0m'",
          ":3: fullscreen takes yes or no, not '\\u009b6n'",
          ":4: language takes a language's code (cs, en, ...), not '\\xff\\xfe'"}},
        {"czech-name.ini", S{}, {":1: unknown entry 'jméno'"}},
    };
    for (const Case& c : cases) {
        const std::string path = source_dir() + "/tests/settings/" + c.file;
        std::vector<std::string> warnings;
        const S got = plat::read_settings_file(path, warnings);
        EXPECT_EQ(plat::format_settings(got), plat::format_settings(c.expected)) << c.file;
        ASSERT_EQ(warnings.size(), c.warnings.size()) << c.file << "\n" << joined(warnings);
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << c.file << ": " << warnings[i];
            for (unsigned char ch : warnings[i]) EXPECT_GE(ch, 0x20) << c.file << ": " << warnings[i];
        }
    }
}

// A damaged file says a few lines whatever its size: a 10 MB line is quoted
// in some 80 characters, two million bad lines make six warnings.
TEST(Settings, AHugeOrFaultRiddenFileSaysAFewShortLines) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> warnings;  // fragments, in order
        size_t longest;                     // the longest warning's length at most
    } cases[] = {
        {"a 10 MB line", std::string(10'000'000, 'x'), {"f:1: '" + std::string(80, 'x') + "...' is not an entry"}, 140},
        {"a 10 MB value", "music = " + std::string(10'000'000, '9') + "\n",
         {"f:1: music takes 0 to 100 (per cent), not '" + std::string(80, '9') + "...'"}, 150},
        {"80 characters are shown whole", "music = " + std::string(80, '7') + "\n",
         {"not '" + std::string(80, '7') + "'; 100 is used"}, 150},
        {"80 letters of two bytes each", "music = " + [] {
             std::string s;
             for (int i = 0; i < 81; ++i) s += "ž";
             return s;
         }() + "\n",
         {"not '" + [] {
             std::string s;
             for (int i = 0; i < 80; ++i) s += "ž";
             return s;
         }() + "...'"},
         250},
        {"six bad lines: five named, one counted", std::string("a\nb\nc\nd\ne\nf\n"),
         {"f:1:", "f:2:", "f:3:", "f:4:", "f:5:", "f: 1 more line like these, not named"}, 80},
        {"two million bad lines", [] {
             std::string s;
             for (int i = 0; i < 2'000'000; ++i) s += "bad\n";
             return s;
         }(),
         {"f:1:", "f:2:", "f:3:", "f:4:", "f:5:", "f: 1999995 more lines like these, not named"}, 80},
        {"counted with the keys taken twice", "a\nb\nc\nd\nkey_left = j\nkey_jump = j\ne\n",
         {"f:1:", "f:2:", "f:3:", "f:4:", "f:7:", "f: 1 more line"}, 80},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        plat::parse_settings(c.text, "f", warnings);
        ASSERT_EQ(warnings.size(), c.warnings.size()) << c.what << "\n" << joined(warnings).substr(0, 2000);
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << c.what << ": " << warnings[i];
            EXPECT_LE(warnings[i].size(), c.longest) << c.what << ": " << warnings[i].substr(0, 300);
        }
    }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
    plat::Settings s;
    s.music_volume = 0;
    s.effects_volume = 55;
    s.fullscreen = false;
    s.whole_scaling = true;
    s.sharp_pixels = true;
    s.smooth_motion = true;
    s.touch_size = 160;
    s.touch_transparency = 80;
    s.language = "en";
    s.keys[plat::WalkLeft] = key("a");
    s.keys[plat::WalkRight] = key("d");
    s.keys[plat::Jump] = key("lshift");
    s.keys[plat::Weapon5] = key("kp5");
    s.keys[plat::Pause] = key("backquote");
    for (const plat::Settings& each : {plat::Settings{}, s}) {
        std::vector<std::string> warnings;
        EXPECT_EQ(plat::parse_settings(plat::format_settings(each), "f", warnings), each);
        EXPECT_TRUE(warnings.empty()) << joined(warnings);
    }
    // Every key a player may bind has a name that reads back as that key.
    for (int code = 0; code < 256; ++code)
        if (plat::bindable_key(code)) {
            EXPECT_EQ(key(plat::key_name(code)), code) << plat::key_name(code);
        }
}

// Files made of entries good and bad, in any order, repeated: what is read
// is always a whole set of settings that writes out and reads back the same
// (the fuzzing target's check, which aborts otherwise).
TEST(Settings, AnyFileReadWritesOutAndReadsBackTheSame) {
    const char* const lines[] = {
        "music = 40", "music = 200", "effects = 0", "effects=x", "fullscreen = no", "fullscreen = 1",
        "language = en", "language = xx", "key_left = j", "key_left = right", "key_right = left",
        "key_right = j", "key_jump = up", "key_jump = left", "key_jump = esc", "key_weapon1 = 2",
        "key_weapon2 = 1", "key_weapon3 = 3", "key_weapon5 = kp5", "key_pause = 1", "key_pause = p",
        "key_pause = nothing", "touch_size = 140", "touch_size = 20", "touch_transparency = 50", "colour = red", "no entry", "# comment", "", "=", " = 5",
    };
    std::mt19937 rng(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = int(rng() % 12); n > 0; --n) text += std::string(lines[rng() % std::size(lines)]) + "\n";
        fuzz::settings_file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
}

TEST(Settings, TheFileNeverKeepsTheGameFromStarting) {
    TempFolder t;
    fs::create_directories(t.root / "folder.ini");
    const bool root = ::geteuid() == 0;  // root reads and writes whatever the permissions say
    struct Case {
        const char* what;
        std::string path;
        size_t warnings;
        int music;
    } cases[] = {
        {"missing", (t.root / "none.ini").string(), 0, 100},
        {"empty", t.file("empty.ini", ""), 0, 100},
        {"damaged", t.file("damaged.ini", "music = 40\n\x01\x02garbage\nmusic=\n"), 2, 100},
        {"a folder in its place", (t.root / "folder.ini").string(), 1, 100},
        {"good", t.file("good.ini", "music = 40\n"), 0, 40},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const plat::Settings s = plat::read_settings_file(c.path, warnings);
        EXPECT_EQ(warnings.size(), c.warnings) << c.what << "\n" << joined(warnings);
        for (const std::string& w : warnings) EXPECT_NE(w.find(c.path), std::string::npos) << w;
        EXPECT_EQ(s.music_volume, c.music) << c.what;
    }
    if (!root) {
        const std::string unreadable = t.file("unreadable.ini", "music = 40\n");
        fs::permissions(unreadable, fs::perms::none);
        std::vector<std::string> warnings;
        EXPECT_EQ(plat::read_settings_file(unreadable, warnings), plat::Settings{});
        EXPECT_EQ(warnings.size(), 1u);
    }

    // Writing: a missing folder is made; the file is replaced whole, with no
    // temporary file left; a folder that refuses it (or a folder in the
    // file's place) throws naming the file and leaves the old one as it was.
    plat::Settings s;
    s.music_volume = 30;
    const std::string deep = (t.root / "made" / "vysadek" / "settings.ini").string();
    plat::write_settings_file(deep, s);
    std::vector<std::string> warnings;
    EXPECT_EQ(plat::read_settings_file(deep, warnings).music_volume, 30);
    EXPECT_TRUE(temporaries_beside(deep).empty());
    try {
        plat::write_settings_file((t.root / "folder.ini").string(), s);
        ADD_FAILURE() << "a folder in the file's place was written";
    } catch (const plat::Error& e) {
        EXPECT_NE(std::string(e.what()).find("folder.ini"), std::string::npos) << e.what();
    }
    // A folder that cannot be made (a file where the folder should be)
    // fails as a read-only one does, for root as well.
    const std::string blocked = t.file("plain", "") + "/vysadek/settings.ini";
    EXPECT_THROW(plat::write_settings_file(blocked, s), plat::Error);
    if (!root) {
        fs::create_directories(t.root / "locked");
        const std::string kept = (t.root / "locked" / "settings.ini").string();
        plat::write_settings_file(kept, plat::Settings{});
        fs::permissions(t.root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(plat::write_settings_file(kept, s), plat::Error);
        EXPECT_EQ(plat::read_settings_file(kept, warnings).music_volume, 100);
        EXPECT_TRUE(temporaries_beside(kept).empty());
    }
}

TEST(Settings, TheUsersFileLivesInTheXdgConfigurationFolder) {
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    const char* old_home = std::getenv("HOME");
    const std::string keep_xdg = old_xdg ? old_xdg : "", keep_home = old_home ? old_home : "";
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/cfg", "/home/p", "/cfg/vysadek/settings.ini"},
        {"relative/cfg", "/home/p", "/home/p/.config/vysadek/settings.ini"},  // a relative one is ignored
        {nullptr, "/home/p", "/home/p/.config/vysadek/settings.ini"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (c.home) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        EXPECT_EQ(plat::user_settings_file(), c.expected) << (c.xdg ? c.xdg : "-");
    }
    if (old_xdg) setenv("XDG_CONFIG_HOME", keep_xdg.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (old_home) setenv("HOME", keep_home.c_str(), 1);
    else unsetenv("HOME");
}

TEST(Settings, BindingsMoveTheGamesKeysInPlayOnly) {
    plat::set_bindings({{plat::VK_LEFT, key("j")}, {plat::VK_UP, key("lshift")}, {plat::VK_RIGHT, plat::VK_RIGHT}});
    struct Case {
        bool in_play;
        const char* physical;
        int game_key;  // -1: stands for nothing
    } cases[] = {
        {true, "j", plat::VK_LEFT},      {true, "left", -1},           {true, "lshift", plat::VK_UP},
        {true, "up", -1},                {true, "right", plat::VK_RIGHT}, {true, "a", plat::vk_letter('a')},
        {true, "f5", -1},                // a key the game does not read stands for nothing
        {false, "j", plat::vk_letter('j')}, {false, "left", plat::VK_LEFT}, {false, "lshift", -1},
    };
    for (const Case& c : cases) {
        plat::use_bindings(c.in_play);
        EXPECT_EQ(plat::game_key_for(key(c.physical), true), c.game_key) << c.physical << " " << c.in_play;
        EXPECT_EQ(plat::game_key_for(key(c.physical), false), c.game_key) << c.physical << " up";
    }
    // A key let go after the bindings were switched off goes up as it went down.
    plat::use_bindings(true);
    EXPECT_EQ(plat::game_key_for(key("j"), true), plat::VK_LEFT);
    plat::use_bindings(false);
    EXPECT_EQ(plat::game_key_for(key("j"), false), plat::VK_LEFT);
    plat::set_bindings({});
}

namespace {

// A headless game with its settings in `path`, in the main menu.
void in_menu(const GameDir& dir, const std::string& path) {
    start_game(dir);
    std::vector<std::string> warnings;
    settings_start(plat::read_settings_file(path, warnings), path);
    game.title_screen = false;
    game.in_menu = true;
    tick();
}

void type(int vk) {
    press_key(vk);
    tick();
    release_key(vk);
    tick();
}

void click_at(int x, int y) {
    plat::InputEvent m;
    m.kind = plat::InputEvent::Move;
    m.x = x;
    m.y = y;
    plat::push_mouse_event(m);
    m.kind = plat::InputEvent::Press;
    plat::push_mouse_event(m);
    m.kind = plat::InputEvent::Release;
    plat::push_mouse_event(m);
    tick();
}

}  // namespace

TEST(Settings, TheScreenChangesTheLevelsAndAKeyAndKeepsThemInTheFile) {
    GameDir dir;
    TempFolder t;
    const std::string path = (t.root / "settings.ini").string();
    in_menu(dir, path);
    // The menu's control opens the screen; the missions stay where they were.
    click_at(720, 730);
    ASSERT_TRUE(settings_shown());
    EXPECT_TRUE(game.in_menu);
    type(plat::VK_DOWN);  // to the effects
    for (int i = 0; i < 3; ++i) {
        // The shot heard at each step is no game event: the trace stays as it was.
        press_key(plat::VK_LEFT);
        EXPECT_FALSE(has_event(tick_events(), "\"wave\"")) << i;
        release_key(plat::VK_LEFT);
        tick();
    }
    EXPECT_EQ(current_settings().effects_volume, 70);
    for (int i = 0; i < 5; ++i) type(plat::VK_DOWN);  // window, scaling, motion, language, the touch controls' size
    type(plat::VK_RIGHT);
    type(plat::VK_DOWN);  // their transparency, down to nothing and no further
    for (int i = 0; i < 4; ++i) type(plat::VK_LEFT);
    EXPECT_EQ(current_settings().touch_size, 120);
    EXPECT_EQ(current_settings().touch_transparency, 0);
    for (int i = 0; i < 3; ++i) type(plat::VK_DOWN);  // left, right, jump
    type(plat::VK_RETURN);
    type(plat::vk_letter('j'));  // the key taken for the jump
    EXPECT_EQ(current_settings().keys[plat::Jump], key("j"));
    type(plat::VK_UP);
    type(plat::VK_RETURN);
    type(plat::vk_letter('j'));  // taken from the jump, which gets walking right's key
    EXPECT_EQ(current_settings().keys[plat::WalkRight], key("j"));
    EXPECT_EQ(current_settings().keys[plat::Jump], key("right"));
    EXPECT_FALSE(fs::exists(path));  // kept when the screen closes
    type(plat::VK_ESCAPE);
    EXPECT_FALSE(settings_shown());
    EXPECT_TRUE(game.in_menu);
    EXPECT_EQ(game.key_delay, 19);  // ESC does not end the game from the menu below
    std::vector<std::string> warnings;
    const plat::Settings saved = plat::read_settings_file(path, warnings);
    EXPECT_TRUE(warnings.empty()) << joined(warnings);
    EXPECT_EQ(saved, current_settings());

    // The mouse: a click on the music's slots sets the level, on "Výchozí
    // nastavení" everything goes back (the file on closing).
    ticks(20);
    press_key(plat::VK_F2);
    tick();
    release_all();
    ASSERT_TRUE(settings_shown());
    click_at(540 + 36 + 2 * 26 + 5, 100);  // the third slot
    EXPECT_EQ(current_settings().music_volume, 30);
    for (int size : {140, 160, 60}) {  // a click on the size goes round
        click_at(560, 275);
        EXPECT_EQ(current_settings().touch_size, size);
    }
    click_at(200, 640);
    EXPECT_EQ(current_settings().keys, plat::Settings::default_keys());
    EXPECT_EQ(current_settings().effects_volume, 100);
    EXPECT_EQ(current_settings().touch_size, 100);
    click_at(200, 680);  // Zpět
    EXPECT_FALSE(settings_shown());
    EXPECT_EQ(plat::read_settings_file(path, warnings), plat::Settings{});
    settings_start(plat::Settings{}, "");
}

TEST(Settings, ARunInAnotherLanguageLeavesTheFilesOwn) {
    GameDir dir;
    TempFolder t;
    const std::string path = t.file("settings.ini", "language = cs\n");
    in_menu(dir, path);
    plat::use_language("en");  // as --lang en would
    EXPECT_EQ(plat::language(), "en");
    EXPECT_EQ(current_settings().language, "cs");
    ticks(20);
    press_key(plat::VK_F2);
    tick();
    release_all();
    type(plat::VK_LEFT);  // the music a step down
    type(plat::VK_ESCAPE);
    std::vector<std::string> warnings;
    const plat::Settings saved = plat::read_settings_file(path, warnings);
    EXPECT_EQ(saved.music_volume, 90);
    EXPECT_EQ(saved.language, "cs");
    plat::use_language("cs");
    settings_start(plat::Settings{}, "");
}

TEST(Settings, FromThePauseTheScreenReturnsToThePauseAsItWas) {
    GameDir dir;
    start_game(dir);
    settings_start(plat::Settings{}, "");
    start_level_directly(1);
    ticks(25);
    type(plat::vk_letter('p'));
    ticks(25);
    ASSERT_TRUE(game.paused);
    press_key(plat::VK_F2);
    tick();
    release_all();
    ASSERT_TRUE(settings_shown());
    const plat::Pixels paused = plat::back_surface().px;  // the pause's frame, its captions drawn
    tick();
    EXPECT_NE(plat::back_surface().px, paused);
    // Beside the board the paused level shows, darkened (not the menu's picture).
    for (const auto& [x, y] : {std::pair{8, 384}, std::pair{1016, 100}, std::pair{512, 760}}) {
        const uint32_t p = paused[size_t(y) * plat::screen_w + size_t(x)];
        EXPECT_EQ(plat::back_surface().px[size_t(y) * plat::screen_w + size_t(x)],
                  (p >> 2 & 0x3F3F3F) + (p >> 3 & 0x1F1F1F))
            << x << "," << y;
    }
    press_key(plat::VK_ESCAPE);
    tick();
    release_all();
    EXPECT_FALSE(settings_shown());
    EXPECT_TRUE(game.paused);
    EXPECT_TRUE(plat::back_surface().px == paused);  // the pause draws its captions over it again
    // The pause's keys are the player's: with the pause on K, K carries on.
    plat::Settings s;
    s.keys[plat::Pause] = key("k");
    settings_start(s, "");
    ticks(25);
    EXPECT_EQ(plat::game_key_for(key("k"), true), plat::vk_letter('p'));
    plat::game_key_for(key("k"), false);
    settings_start(plat::Settings{}, "");
}
