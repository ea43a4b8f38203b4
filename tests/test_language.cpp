// The game's words in another language: which language a run speaks, that
// every text the game draws has its English form, that the code's texts and
// po/cs.po agree, and that a recording replays in its own language.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/input.h"
#include "platform/listfile.h"
#include "platform/pictures.h"
#include "platform/error.h"
#include "platform/settings.h"
#include "formats/text_format.h"
#include "platform/texts.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/data.h"
#include "support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

plat::TextCatalogue built_texts() {
    const std::string path = built_game_dir() + "/data/texty.dat";
    return plat::parse_texts(plat::read_whole_file(path), path);
}

// English for the test's span, Czech again after it, as every other test
// expects.
struct InEnglish {
    InEnglish() { plat::use_language("en"); }
    ~InEnglish() {
        plat::use_language("cs");
        settings_start(plat::Settings{}, "");
    }
};

// The texts of the events of one tick.
void collect_texts(const std::vector<std::string>& events, std::set<std::string>& into) {
    for (const std::string& e : events) {
        if (e.rfind("[\"text\",\"", 0) != 0) continue;
        std::string t;
        for (size_t i = 9; i < e.size() && e[i] != '"'; ++i) {
            if (e[i] == '\\' && i + 1 < e.size()) ++i;
            t += e[i];
        }
        into.insert(t);
    }
}

void collect_ticks(int n, std::set<std::string>& into) {
    for (int i = 0; i < n; ++i) collect_texts(tick_events(), into);
}

void type(int vk, std::set<std::string>& into) {
    press_key(vk);
    collect_texts(tick_events(), into);
    release_key(vk);
    collect_texts(tick_events(), into);
}

// The settings screen with the given keys, in a window and full screen,
// waiting for a key on the first key row as well.
void walk_settings(const std::vector<std::string>& keys, std::set<std::string>& into) {
    plat::Settings s;
    for (size_t i = 0; i < keys.size(); ++i) s.keys[i] = plat::key_from_name(keys[i]);
    settings_start(s, "");
    game.title_screen = false;
    game.in_menu = true;
    open_settings(false);
    collect_ticks(2, into);
    type(plat::VK_DOWN, into);
    type(plat::VK_DOWN, into);
    type(plat::VK_RIGHT, into);  // a window, then the full screen again
    type(plat::VK_RIGHT, into);
    type(plat::VK_DOWN, into);  // the scaling: all four, round to the first
    for (int i = 0; i < 4; ++i) type(plat::VK_RIGHT, into);
    type(plat::VK_DOWN, into);  // the motion: smooth, then exact again
    type(plat::VK_RIGHT, into);
    type(plat::VK_RIGHT, into);
    type(plat::VK_DOWN, into);  // the language (left as it is)
    type(plat::VK_DOWN, into);  // the touch controls' size and transparency
    type(plat::VK_DOWN, into);
    type(plat::VK_DOWN, into);  // the first key's row
    type(plat::VK_RETURN, into);
    collect_ticks(40, into);  // the prompt blinks
    type(plat::VK_ESCAPE, into);  // keeps the key
    type(plat::VK_ESCAPE, into);  // leaves the screen
    ASSERT_FALSE(settings_shown());
}

bool has_czech_letters(const std::string& s) {
    for (const char* letter : {"á", "č", "ď", "é", "ě", "í", "ň", "ó", "ř", "š", "ť", "ú", "ů", "ý", "ž", "Á", "Č",
                               "Ď", "É", "Ě", "Í", "Ň", "Ó", "Ř", "Š", "Ť", "Ú", "Ů", "Ý", "Ž"})
        if (s.find(letter) != std::string::npos) return true;
    return false;
}

std::string temp_base(const char* what) {
    return (fs::temp_directory_path() / ("vysadek-lang-" + std::to_string(::getpid()) + "-" + what)).string();
}

}  // namespace

TEST(Language, TheDesktopsLocaleChoosesTheLanguage) {
    const std::vector<std::string> cs_en{"cs", "en"}, with_german{"cs", "en", "de"};
    const struct {
        const char* locale;
        const std::vector<std::string>& available;
        const char* language;
    } cases[] = {
        {"cs_CZ.UTF-8", cs_en, "cs"}, {"sk_SK.UTF-8", cs_en, "cs"}, {"cs", cs_en, "cs"},
        {"sk-SK", cs_en, "cs"},       {"", cs_en, "cs"},            {"C", cs_en, "cs"},
        {"C.UTF-8", cs_en, "cs"},     {"POSIX", cs_en, "cs"},       {"en_GB.UTF-8", cs_en, "en"},
        {"en", cs_en, "en"},          {"EN_us", cs_en, "en"},       {"de_DE@euro", cs_en, "en"},
        {"pl_PL", cs_en, "en"},       {"de_DE.UTF-8", with_german, "de"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::language_for_locale(c.locale, c.available), c.language) << "'" << c.locale << "'";
}

TEST(Language, TheCodesTextsAreThoseOfTheCzechCatalogue) {
    // xgettext lists every text the code marks (tr, N_); po/cs.po must hold
    // exactly those, so no text reaches the screen without its translations
    // and none lingers that the game no longer draws.
    const std::string pot = temp_base("texts.pot");
    const std::string src = source_dir() + "/src";
    const int rc = run_program("xgettext --from-code=UTF-8 --language=C++ --keyword=tr --keyword=N_ --no-wrap "
                               "-o " + pot + " " + src + "/shell/*.cpp " + src + "/state/*.cpp " +
                               src + "/levels/*.cpp " + src + "/platform/*.cpp 2>/dev/null");
    if (rc == 127 || (rc != 0 && !fs::exists(pot))) GTEST_SKIP() << "no xgettext";
    std::set<std::string> in_code;
    for (const std::string& line : read_lines(pot)) {
        if (line.rfind("msgid \"", 0) != 0) continue;
        std::string t;
        for (size_t i = 7; i + 1 < line.size(); ++i) {
            if (line[i] == '\\') ++i;
            t += line[i];
        }
        if (!t.empty()) in_code.insert(t);
    }
    fs::remove(pot);
    std::set<std::string> in_po;
    const auto texts = built_texts();
    for (const auto& [czech, same] : texts.at("cs")) in_po.insert(czech);
    ASSERT_FALSE(in_code.empty());
    for (const std::string& t : in_code) EXPECT_TRUE(in_po.count(t)) << "\"" << t << "\" is not in po/cs.po";
    for (const std::string& t : in_po) EXPECT_TRUE(in_code.count(t)) << "po/cs.po: \"" << t << "\" is drawn nowhere";
}

// Every screen that draws words, in English: the menu's captions, the
// settings (with keys that have names of their own), play's status line,
// the pause, the quit prompt (these with the keyboard, a pad and the touch
// controls), the loading screen, the thanks after the rescue. Nothing drawn is Czech, and every text of po/cs.po was drawn in
// its English form.
TEST(Language, EveryDrawnTextHasItsEnglishForm) {
    const auto texts = built_texts();
    ASSERT_TRUE(texts.count("en"));
    GameDir dir("6\r\n");
    start_game(dir);
    InEnglish in_english;
    std::set<std::string> drawn;

    game.title_screen = false;
    game.in_menu = true;
    for (auto [x, y] : {std::pair{100, 150}, {500, 150}, {850, 150}, {100, 500}, {500, 500}, {850, 500}}) {
        game.menu_mouse_x = x;
        game.menu_mouse_y = y;
        collect_texts(tick_events(), drawn);
    }
    // The prompts name the keyboard's keys, a pad's buttons or the touch
    // controls, after the device used last.
    for (plat::Device device : {plat::Device::keyboard, plat::Device::pad, plat::Device::touch}) {
        plat::note_device(device);
        walk_settings({"left", "right", "up", "down", "space", "lshift", "rshift", "lctrl", "p"}, drawn);
        walk_settings({"rctrl", "lalt", "ralt", "a", "b", "c", "d", "e", "f"}, drawn);
        settings_start(plat::Settings{}, "");

        game.in_menu = false;
        game.level = 1;
        game.loading_frames = 5;
        collect_ticks(1, drawn);
        start_level_directly(1);
        collect_ticks(2, drawn);
        game.paused = true;
        collect_ticks(1, drawn);
        game.paused = false;
        game.quit_prompt = true;
        collect_ticks(1, drawn);
        game.quit_prompt = false;
    }
    plat::note_device(plat::Device::keyboard);
    start_level_directly(6);
    game.game_won = true;
    collect_ticks(1, drawn);

    for (const std::string& t : drawn) EXPECT_FALSE(has_czech_letters(t)) << "drawn in Czech: \"" << t << "\"";
    for (const auto& [czech, english] : texts.at("en")) {
        const std::string shown = plat::fill(english, "P");
        EXPECT_TRUE(drawn.count(shown)) << "\"" << czech << "\" was never drawn as \"" << shown << "\"";
    }
}

// Headless runs speak Czech whatever the machine's locale, unless --lang
// says otherwise; a recording names its language in its run line, and the
// run line replays it in that language. The game data decides which
// languages there are.
TEST(Language, HeadlessRunsAreCzechUnlessToldAndRecordingsCarryTheirLanguage) {
    GameDir dir;
    const std::string base = temp_base("headless");
    const std::string game_cmd = std::string(VYSADEK_BINARY) + " --game-dir " + dir.path;
    auto status_text = [&](const std::string& env, const std::string& args) {
        const std::string trace = base + ".jsonl";
        const int rc = run_program(env + " " + game_cmd + " --headless --level 1 --trace-events --trace " + trace + " " +
                                   args + " >" + base + ".log 2>&1");
        EXPECT_EQ(rc, 0) << read_file(base + ".log");
        const std::string t = read_file(trace);
        return t.find("[\"text\",\"život\",10,670]") != std::string::npos ? std::string("cs")
               : t.find("[\"text\",\"life\",10,670]") != std::string::npos ? std::string("en")
                                                                           : std::string("none");
    };
    EXPECT_EQ(status_text("LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8", "--ticks 2"), "cs");
    EXPECT_EQ(status_text("LC_ALL=en_US.UTF-8", "--ticks 2 --lang cs"), "cs");
    EXPECT_EQ(status_text("LC_ALL=cs_CZ.UTF-8", "--ticks 2 --lang en --record " + base + "-rec.txt"), "en");
    const std::string recorded = read_file(base + "-rec.txt");
    EXPECT_NE(recorded.find("\n#! run: --level 1 --lang en --ticks 2\n"), std::string::npos) << recorded;
    // A replay's run line as the replay test passes it.
    EXPECT_EQ(status_text("", "--lang en --ticks 2 --input " + base + "-rec.txt"), "en");
    // The language the run started in: the settings row changes it on the
    // way, and the replay changes it the same way.
    {
        std::ofstream f(base + "-switch.txt");
        f << "2 key esc down\n3 key esc up\n30 key f2 down\n31 key f2 up\n";
        f << "40 key down down\n41 key down up\n42 key down down\n43 key down up\n44 key down down\n45 key down up\n";
        f << "46 key down down\n47 key down up\n48 key down down\n49 key down up\n";
        f << "50 key right down\n51 key right up\n";
    }
    EXPECT_EQ(run_program(game_cmd + " --headless --ticks 60 --input " + base + "-switch.txt --trace-events --trace " +
                          base + ".jsonl --record " + base + "-rec.txt >" + base + ".log 2>&1"),
              0)
        << read_file(base + ".log");
    EXPECT_NE(read_file(base + ".jsonl").find("[\"text\",\"Language\","), std::string::npos);  // switched
    EXPECT_NE(read_file(base + "-rec.txt").find("\n#! run: --ticks 60\n"), std::string::npos) << read_file(base + "-rec.txt");
    fs::remove(base + "-switch.txt");
    // A Czech recording's run line stays as it always was.
    EXPECT_EQ(status_text("", "--ticks 2 --record " + base + "-rec.txt"), "cs");
    EXPECT_NE(read_file(base + "-rec.txt").find("\n#! run: --level 1 --ticks 2\n"), std::string::npos);

    EXPECT_EQ(run_program(game_cmd + " --headless --ticks 1 --lang de >" + base + ".log 2>&1"), 2);
    EXPECT_NE(read_file(base + ".log").find("--lang de: the game data has no such language (it has cs, en)"),
              std::string::npos)
        << read_file(base + ".log");
    for (const char* f : {".jsonl", ".log", "-rec.txt"}) fs::remove(base + f);
}

// A window speaks the language chosen in the settings, else the desktop's.
TEST(Language, AWindowSpeaksTheSettingsLanguageElseTheDesktops) {
    GameDir dir;
    const std::string base = temp_base("window");
    const std::string script = base + "-menu.txt", settings = base + ".ini", trace = base + ".jsonl";
    {
        std::ofstream f(script);
        f << "3 key esc down\n4 key esc up\n8 move 100 150\n";
    }
    const struct {
        const char* settings;
        const char* env;
        const char* caption;
    } cases[] = {
        {"", "LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8", "Rescue mission"},
        {"", "LC_ALL=de_DE.UTF-8 LANG=cs_CZ.UTF-8", "Rescue mission"},
        {"", "LC_ALL= LC_MESSAGES=sk_SK.UTF-8 LANG=en_US.UTF-8", "Záchranná mise"},
        {"", "LC_ALL=C LANG=en_US.UTF-8", "Záchranná mise"},
        {"language = cs\n", "LC_ALL=en_US.UTF-8", "Záchranná mise"},
        {"language = en\n", "LC_ALL=cs_CZ.UTF-8", "Rescue mission"},
        // A language the data lacks: said, and the desktop's is used.
        {"language = de\n", "LC_ALL=cs_CZ.UTF-8", "Záchranná mise"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream f(settings);
            f << "fullscreen = no\n" << c.settings;
        }
        const int rc = run_program(std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + c.env + " " +
                                   VYSADEK_BINARY + " --game-dir " + dir.path + " --settings " + settings +
                                   " --windowed --ticks 10 --input " + script + " --trace-events --trace " + trace +
                                   " >" + base + ".log 2>&1");
        ASSERT_EQ(rc, 0) << c.env << "\n" << read_file(base + ".log");
        EXPECT_NE(read_file(trace).find(std::string("[\"text\",\"") + c.caption + "\",10,300]"), std::string::npos)
            << c.settings << c.env;
        if (std::string(c.settings).find("de") != std::string::npos) {
            EXPECT_NE(read_file(base + ".log").find("no language 'de'"), std::string::npos) << read_file(base + ".log");
        }
    }
    for (const std::string& f : {script, settings, trace, base + ".log"}) fs::remove(f);
}

// The settings screen's language row: the arrows go through the game data's
// languages, each named in itself; the screen speaks the new one at once,
// and the file keeps it.
TEST(Language, TheSettingsRowChangesTheLanguageAtOnceAndTheFileKeepsIt) {
    GameDir dir;
    const std::string path = temp_base("row.ini");
    fs::remove(path);
    start_game(dir);
    InEnglish back_to_czech_after;
    plat::use_language("cs");
    settings_start(plat::Settings{}, path);
    game.title_screen = false;
    game.in_menu = true;
    open_settings(false);
    std::set<std::string> drawn;
    for (int i = 0; i < 5; ++i) type(plat::VK_DOWN, drawn);
    EXPECT_TRUE(drawn.count("čeština"));
    EXPECT_TRUE(drawn.count("Jazyk"));
    drawn.clear();
    type(plat::VK_RIGHT, drawn);
    EXPECT_EQ(plat::language(), "en");
    EXPECT_EQ(current_settings().language, "en");
    collect_ticks(1, drawn);
    EXPECT_TRUE(drawn.count("English"));
    EXPECT_TRUE(drawn.count("Language"));
    EXPECT_TRUE(drawn.count("Settings"));
    type(plat::VK_RIGHT, drawn);  // round to the first again
    EXPECT_EQ(plat::language(), "cs");
    type(plat::VK_LEFT, drawn);
    EXPECT_EQ(plat::language(), "en");
    type(plat::VK_ESCAPE, drawn);
    ASSERT_FALSE(settings_shown());
    std::vector<std::string> warnings;
    EXPECT_EQ(plat::read_settings_file(path, warnings).language, "en");
    fs::remove(path);
}

// The pictures with words: English has its own list of them, picture for
// picture the same names and sizes as the Czech, those with words drawn
// anew; an English run loads it, a Czech run the Czech one.
TEST(Language, EnglishHasItsOwnPicturesWithWords) {
    GameDir dir;
    start_game(dir);
    plat::PictureList czech("zelvan"), english("zelvan");
    czech.load("data\\zelvan.dat");
    {
        InEnglish in_english;
        EXPECT_NE(plat::resolve("data\\zelvan.dat").find("/data/en/zelvan.dat"), std::string::npos);
        english.load("data\\zelvan.dat");
    }
    EXPECT_EQ(plat::resolve("data\\zelvan.dat"), dir.path + "/data/zelvan.dat");
    ASSERT_EQ(english.size(), czech.size());
    // A mission's number is the same in every language; a pointer has no words.
    for (const char* name : {"demo", "pozadi", "cedule1", "ovladani", "bohuzel", "nastaveni", "ne", "uhni", "lev1", "kur1"}) {
        const plat::Picture& c = czech.find(name);
        const plat::Picture& e = english.find(name);
        EXPECT_EQ(e.w, c.w) << name;
        EXPECT_EQ(e.h, c.h) << name;
        const bool words = std::string(name) != "kur1" && std::string(name) != "lev1";
        EXPECT_EQ(e.argb != c.argb, words) << name;
    }
    // The English list holds only the pictures whose words differ: the rest
    // are the Czech list's own.
    std::set<std::string> english_own;
    for (const auto& it : plat::read_list_file(dir.path + "/data/en/zelvan.dat", plat::picture_list_magic, true))
        english_own.insert(it.name);
    EXPECT_LT(english_own.size(), czech.size());
    for (const char* name : {"demo", "pozadi", "ovladani", "nastaveni"}) EXPECT_EQ(english_own.count(name), 1u) << name;
    for (const char* name : {"kur1", "lev1"}) EXPECT_EQ(english_own.count(name), 0u) << name;
}

TEST(Language, ALanguagesPictureTheCzechListLacksIsRefusedNamingBoth) {
    GameDir dir;
    start_game(dir);
    // An English list of one picture, "demo" of the Czech list renamed.
    std::vector<plat::ListItem> czech =
        plat::read_list_file(dir.path + "/data/zelvan.dat", plat::picture_list_magic, true);
    auto demo = std::find_if(czech.begin(), czech.end(), [](const plat::ListItem& it) { return it.name == "demo"; });
    ASSERT_NE(demo, czech.end());
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string name = "nowhere";
    std::string list(plat::picture_list_magic, 8);
    list += le32(1) + std::string{char(name.size()), '\0'} + name + char(demo->flag) +
            std::string{char(demo->key >> 16), char(demo->key >> 8), char(demo->key)} +
            le32(uint32_t(demo->data.size())) + std::string(demo->data.begin(), demo->data.end());
    fs::remove(dir.path + "/data/en");  // the link to the built folder
    fs::create_directory(dir.path + "/data/en");
    std::ofstream(dir.path + "/data/en/zelvan.dat", std::ios::binary) << list;
    InEnglish in_english;
    plat::PictureList english("zelvan");
    std::string error;
    try {
        english.load("data\\zelvan.dat");
    } catch (const plat::Error& e) {
        error = e.what();
    }
    EXPECT_NE(error.find(dir.path + "/data/en/zelvan.dat: picture 'nowhere' is not in " + dir.path + "/data/zelvan.dat"),
              std::string::npos)
        << error;
}

namespace {

// data/texty.dat of the given languages, each a code and its texts (Czech
// key, form), as the data tool writes it.
using Texts = std::vector<std::pair<std::string, std::string>>;
std::vector<uint8_t> catalogue_of(const std::vector<std::pair<std::string, Texts>>& languages) {
    auto u16 = [](size_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
    auto u32 = [](size_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)}; };
    std::string d(plat::texts_magic, 8);
    d += u32(languages.size());
    for (const auto& [code, texts] : languages) {
        d += u16(code.size()) + code + u32(texts.size());
        for (const auto& [id, form] : texts) d += u16(id.size()) + id + u16(form.size()) + form;
    }
    return {d.begin(), d.end()};
}

}  // namespace

// What the game takes from the file: codes that can name a folder and the
// settings' entry, and texts it can draw; anything else is refused naming
// the file and saying what is wrong (never echoing the bad bytes).
TEST(Language, ADamagedCatalogueIsRefusedSayingWhatIsWrong) {
    const Texts czech = {{"život", "život"}, {"Boj o život..", "Boj o život.."}};
    auto english = [&](const std::string& form) {
        return catalogue_of({{"cs", czech}, {"en", {{"život", form}, {"Boj o život..", "Fight for life.."}}}});
    };
    const std::string longest(plat::max_text_bytes, 'x');
    const std::vector<uint8_t> whole = english("life");
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
    std::vector<uint8_t> trailing = english("life");
    trailing.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* said;  // "" when the file is taken
    } cases[] = {
        {"whole", english("life"), ""},
        {"a text of the longest length", english(longest), ""},
        {"letters of every length", english("žluťoučký kůň → ✓ 𝄞"), ""},
        {"a text one byte too long", english(longest + "x"), "257 bytes long, more than any text the game draws"},
        {"texts of 65,535 bytes", english(std::string(65535, 'x')), "65535 bytes long"},
        {"cut short", cut, "ends too early"},
        {"bytes after the end", trailing, "bytes after the last text"},
        {"not the game's", std::vector<uint8_t>{'V', 'Y', 'S', 'T', 'X', 'T', '2', 0, 0, 0, 0, 0}, "not the game's texts"},
        {"NUL and ESC", english(std::string("li\0f\x1b[2Je", 8)), "control character (byte 3)"},
        {"a line break", english("li\nfe"), "control character"},
        {"DEL", english("li\x7f" "fe"), "control character"},
        {"a C1 control (CSI)", english("li\xc2\x9b" "2J"), "control character"},
        {"a stray continuation byte", english("li\x80" "fe"), "not UTF-8 (byte 3)"},
        {"a character cut off", english("lif\xc5"), "not UTF-8"},
        {"an overlong slash", english("\xc0\xaf"), "not UTF-8"},
        {"a surrogate", english("\xed\xa0\x80"), "not UTF-8"},
        {"past U+10FFFF", english("\xf4\x90\x80\x80"), "not UTF-8"},
        {"a bad Czech key", catalogue_of({{"en", {{"\xff", "life"}}}}), "in Czech is not UTF-8"},
        {"a code climbing out", catalogue_of({{"..", czech}}), "no code of two or three small letters"},
        {"a code with a slash", catalogue_of({{"e/", czech}}), "no code of two"},
        {"a capital code", catalogue_of({{"EN", czech}}), "no code of two"},
        {"a code too long", catalogue_of({{"engl", czech}}), "no code of two"},
        {"a code with a line break", catalogue_of({{"e\n", czech}}), "no code of two"},
        {"a language twice", catalogue_of({{"cs", czech}, {"cs", czech}}), "language 'cs' twice"},
        {"a text twice", catalogue_of({{"cs", {{"život", "život"}, {"život", "život"}}}}), "text 2 of 'cs' twice"},
    };
    for (const Case& c : cases) {
        std::string said;
        try {
            plat::parse_texts(c.file, "data/texty.dat");
        } catch (const plat::Error& e) {
            said = e.what();
        }
        if (!*c.said) {
            EXPECT_EQ(said, "") << c.what;
            continue;
        }
        EXPECT_EQ(said.rfind("data/texty.dat ", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(plat::utf8_text_problem(said).empty()) << c.what << ": the message echoes the bytes: " << said;
    }
}

// A damaged file stops the game with one line naming it (exit 1), in a
// window as headless with --lang; a missing one leaves the game Czech only.
TEST(Language, ADamagedCatalogueStopsTheGameNamingIt) {
    GameDir dir;
    const std::string texts = dir.path + "/data/texty.dat", log = temp_base("damaged.log");
    const std::vector<uint8_t> built = plat::read_whole_file(texts);
    const std::string binary = std::string(VYSADEK_BINARY) + " --game-dir " + dir.path;
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"cut short", std::string(built.begin(), built.begin() + std::ptrdiff_t(built.size() / 2))},
        {"English texts with NUL and ESC",
         [] {
             auto c = catalogue_of({{"cs", {{"život", "život"}}}, {"en", {{"život", std::string("l\0i\x1b[31m\xff", 8)}}}});
             return std::string(c.begin(), c.end());
         }()},
    };
    for (const Case& c : cases) {
        fs::remove(texts);  // the link to the built file
        std::ofstream(texts, std::ios::binary) << c.file;
        for (const std::string& how : {std::string("--headless --lang en --ticks 1"),
                                       std::string("--windowed --ticks 1 --settings ") + temp_base("none.ini")}) {
            EXPECT_EQ(run_program("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + binary + " " + how + " >" + log +
                                  " 2>&1"),
                      1)
                << c.what << ", " << how << ": " << read_file(log);
            const std::vector<std::string> lines = read_lines(log);
            ASSERT_EQ(lines.size(), 1u) << c.what << ", " << how << ": " << read_file(log);
            EXPECT_EQ(lines[0].rfind("vysadek: " + texts + " is damaged (", 0), 0u) << c.what << ": " << lines[0];
        }
    }
    fs::remove(texts);
    EXPECT_EQ(run_program(binary + " --headless --lang en --ticks 1 >" + log + " 2>&1"), 2) << read_file(log);
    EXPECT_NE(read_file(log).find("no such language (it has cs)"), std::string::npos) << read_file(log);
    fs::remove(log);
}
