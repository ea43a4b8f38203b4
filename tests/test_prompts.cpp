// The prompts that name the controls of the device used last: the title's,
// the menu's controls help, the status line, the pause, the quit prompt and
// the settings screen's hint, drawn through the game's own screens, for the
// keyboard (with the default keys and with keys of the player's), a game
// pad and the touch controls, in Czech and in English.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/texts.h"
#include "shell/runner.h"
#include "shell/shell.h"
#include "state/data.h"
#include "support.h"

using namespace testing_support;
using plat::Device;

namespace {

// The device, the keys and the language of a case; put back afterwards.
struct Holding {
    Holding(Device d, const plat::Settings& s, const char* lang) {
        plat::use_language(lang);
        settings_start(s, "");
        plat::note_device(d);
    }
    ~Holding() {
        plat::note_device(Device::keyboard);
        plat::use_language("cs");
        settings_start(plat::Settings{}, "");
    }
};

plat::Settings with_keys(std::initializer_list<std::pair<int, const char*>> keys) {
    plat::Settings s;
    for (const auto& [action, name] : keys) s.keys[action] = plat::key_from_name(name);
    return s;
}

std::string text_at(const std::string& text, int x, int y) {
    std::string quoted;
    for (char c : text) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return "[\"text\",\"" + quoted + "\"," + std::to_string(x) + "," + std::to_string(y) + "]";
}

// Each screen's tick, its events.
std::vector<std::string> title_tick() {
    game.title_screen = true;
    auto ev = tick_events();
    game.title_screen = true;  // a press since may have left it
    return ev;
}
std::vector<std::string> help_tick() {
    game.title_screen = false;
    game.in_menu = true;
    game.menu_mouse_x = 450;
    game.menu_mouse_y = 720;
    return tick_events();
}
std::vector<std::string> play_tick() {
    start_level_directly(1);
    return tick_events();
}
std::vector<std::string> pause_tick() {
    start_level_directly(1);
    tick();
    game.paused = true;
    auto ev = tick_events();
    game.paused = false;
    return ev;
}
std::vector<std::string> quit_tick() {
    start_level_directly(1);
    tick();
    game.quit_prompt = true;
    auto ev = tick_events();
    game.quit_prompt = false;
    return ev;
}
std::vector<std::string> settings_tick() {
    game.title_screen = false;
    game.in_menu = true;
    open_settings(false);
    auto ev = tick_events();
    press_key(plat::VK_ESCAPE);
    tick();
    release_key(plat::VK_ESCAPE);
    return ev;
}

// The settings screen waiting for the first key's key.
std::vector<std::string> waiting_tick() {
    game.title_screen = false;
    game.in_menu = true;
    open_settings(false);
    tick();
    auto type = [](int vk) {
        press_key(vk);
        tick();
        release_key(vk);
        tick();
    };
    for (int i = 0; i < 8; ++i) type(plat::VK_DOWN);  // past the levels, the window, the scaling, the motion, the language, the touch controls
    type(plat::VK_RETURN);
    auto ev = tick_events();
    type(plat::VK_ESCAPE);  // keeps the key
    type(plat::VK_ESCAPE);  // leaves
    return ev;
}

}  // namespace

// The words each prompt draws, case by case. The keyboard's with the
// default keys are the game's old words, to the letter and the place.
TEST(Prompts, EachNamesTheControlsOfTheDeviceUsedLast) {
    const plat::Settings defaults;
    const plat::Settings pause_on_j = with_keys({{plat::Pause, "j"}});
    struct Case {
        const char* what;
        Device device;
        plat::Settings keys;
        const char* lang;
        const char *status, *pause, *pause_f2, *quit, *settings, *waiting;
    } cases[] = {
        {"keyboard, default keys", Device::keyboard, defaults, "cs",
         "P=pause                            ESC=navrat do menu ", "Přestávka....ESC=pokračuj...", "F2=nastavení",
         "Chceš ukončit misi A=ano    ESc=pokračuj...",
         "↑ ↓ = výběr     ← → = změna     Enter = zvolit     ESC = zpět",
         "Stiskni klávesu pro tuto činnost.   ESC = ponechat"},
        {"keyboard, the pause on J", Device::keyboard, pause_on_j, "cs",
         "J=pause                            ESC=navrat do menu ", "Přestávka....ESC=pokračuj...", "F2=nastavení",
         "Chceš ukončit misi A=ano    ESc=pokračuj...",
         "↑ ↓ = výběr     ← → = změna     Enter = zvolit     ESC = zpět",
         "Stiskni klávesu pro tuto činnost.   ESC = ponechat"},
        {"keyboard, English", Device::keyboard, defaults, "en",
         "P=pause                            ESC=back to menu ", "Paused....ESC=carry on...", "F2=settings",
         "Quit the mission? A=yes    ESC=carry on...", "↑ ↓ = choose     ← → = change     Enter = pick     ESC = back",
         "Press the key for this action.   ESC = keep the old one"},
        {"pad", Device::pad, defaults, "cs", "Start=pause                            Back=navrat do menu ",
         "Přestávka....Start=pokračuj...", "B=nastavení", "Chceš ukončit misi Y=ano    Back=pokračuj...",
         "kříž ↑ ↓ = výběr     ← → = změna     A = zvolit     B = zpět",
         "Stiskni klávesu pro tuto činnost.   Back = ponechat"},
        {"pad, English, the pause on J", Device::pad, pause_on_j, "en",
         "Start=pause                            Back=back to menu ", "Paused....Start=carry on...", "B=settings",
         "Quit the mission? Y=yes    Back=carry on...", "cross ↑ ↓ = choose     ← → = change     A = pick     B = back",
         "Press the key for this action.   Back = keep the old one"},
        {"touch", Device::touch, defaults, "cs", "Vlevo nahoře: pauza a křížek = návrat do menu",
         "Přestávka....šipka=pokračuj...", "ozubené kolo=nastavení",
         "Ukončit misi? fajfka=ano    křížek=pokračuj...", "klepni na řádek = zvolit     Zpět = zpět",
         "Stiskni klávesu pro tuto činnost.   klepnutí = ponechat"},
        {"touch, English", Device::touch, defaults, "en", "Top left: pause, and the cross = back to menu",
         "Paused....the arrow=carry on...", "the cog=settings", "Quit the mission? tick=yes    cross=carry on...",
         "tap a row = pick     Back = back",
         "Press the key for this action.   a tap = keep the old one"},
    };
    GameDir dir("6\r\n");
    start_game(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Holding holding(c.device, c.keys, c.lang);
        EXPECT_TRUE(has_event(play_tick(), text_at(c.status, 400, 740)));
        const auto pause = pause_tick();
        EXPECT_TRUE(has_event(pause, text_at(c.pause, 302, 302)));
        EXPECT_TRUE(has_event(pause, text_at(c.pause_f2, 302, 332)));
        EXPECT_TRUE(has_event(quit_tick(), text_at(c.quit, 302, 302)));
        EXPECT_TRUE(has_event(settings_tick(), text_at(c.settings, 120, 722)));
        EXPECT_TRUE(has_event(waiting_tick(), text_at(c.waiting, 120, 722)));
        EXPECT_FALSE(settings_shown());
    }
}

// The pictures with words: the title's prompt, the menu's foot with its
// hints, the lit settings plate and the controls help are the device's own;
// the keyboard's are the old pictures alone.
TEST(Prompts, TheTitleTheMenuAndTheControlsHelpShowTheDevicesPictures) {
    struct Case {
        Device device;
        const char* title_patch;  // drawn over the title's "Stiskni ESC", or nullptr
        const char* menu_foot;    // drawn over the menu's foot, or nullptr
        const char* lit_plate;
        const char* help;
    } cases[] = {
        {Device::keyboard, nullptr, nullptr, "nastaveni", "ovladani"},
        {Device::pad, "demo_pad", "pata_pad", "nastaveni_pad", "ovladani_pad"},
        {Device::touch, "demo_dotyk", "pata_dotyk", "nastaveni_dotyk", "ovladani_dotyk"},
    };
    GameDir dir;
    start_game(dir);
    for (const Case& c : cases) {
        Holding holding(c.device, plat::Settings{}, "cs");
        const auto title = title_tick();
        EXPECT_TRUE(has_event(title, "[\"pic\",\"zelvan\",\"demo\",0,0]"));
        EXPECT_EQ(has_event(title, "\"demo_"), c.title_patch != nullptr);
        if (c.title_patch) {
            EXPECT_TRUE(has_event(title, std::string("\"") + c.title_patch + "\",360,698"));
        }
        game.title_screen = false;
        game.in_menu = true;
        game.menu_mouse_x = 700;  // over the settings plate
        game.menu_mouse_y = 730;
        const auto menu = tick_events();
        EXPECT_EQ(has_event(menu, "\"pata_"), c.menu_foot != nullptr);
        if (c.menu_foot) {
            EXPECT_TRUE(has_event(menu, std::string("\"") + c.menu_foot + "\",0,697"));
        }
        EXPECT_TRUE(has_event(menu, std::string("[\"pic\",\"zelvan\",\"") + c.lit_plate + "\",640,704]"));
        const auto help = help_tick();
        EXPECT_TRUE(has_event(help, std::string("[\"pic\",\"zelvan\",\"") + c.help + "\",50,100]"));
        // Nothing is written over the help picture with the default keys.
        EXPECT_FALSE(has_event(help, "[\"text\""));
        EXPECT_FALSE(has_event(help, "\"klavesa"));
    }
}

// Keys of the player's: the controls help draws them over the caps of the
// keys they replace, the letters an action took are no longer offered, and
// the weapons' keys stand side by side once one of them is changed.
TEST(Prompts, TheControlsHelpShowsTheKeysAsBound) {
    struct Case {
        const char* what;
        plat::Settings keys;
        std::vector<std::string> drawn;      // fragments of events drawn
        std::vector<std::string> not_drawn;  // and of events not drawn
    } cases[] = {
        {"walking left on J", with_keys({{plat::WalkLeft, "j"}}),
         {"[\"pic\",\"zelvan\",\"klavesa\",534,266]", "[\"text\",\"J\","},
         {"\"ovladani_list\"", "\"klavesa3\""}},
        {"the pause on the space bar, jumping on the left arrow and walking left on the up arrow",
         with_keys({{plat::Pause, "space"}, {plat::Jump, "left"}, {plat::WalkLeft, "up"}}),
         {"\"klavesa2\"", "[\"text\",\"mezerník\",", "[\"text\",\"↑\",", "[\"text\",\"←\","},
         {"\"ovladani_list\""}},
        {"jumping on A: A walks left no more", with_keys({{plat::Jump, "a"}}),
         {"\"ovladani_list\"", "[\"text\",\"A\","},
         {"\"klavesa3\""}},
        {"weapon 3 on Q", with_keys({{plat::Weapon3, "q"}}),
         {"\"ovladani_list\"", "\"klavesa3\"", "[\"text\",\"1\",", "[\"text\",\"2\",", "[\"text\",\"Q\",",
          "[\"text\",\"4\",", "[\"text\",\"5\","},
         {"\"klavesa\","}},
        {"weapon 4 on the keypad's 4: two words, one over the other", with_keys({{plat::Weapon4, "kp4"}}),
         {"[\"text\",\"Num\",", "[\"text\",\"4\","},
         {"[\"text\",\"Num 4\","}},
    };
    GameDir dir;
    start_game(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Holding holding(Device::keyboard, c.keys, "cs");
        const auto help = help_tick();
        EXPECT_TRUE(has_event(help, "[\"pic\",\"zelvan\",\"ovladani\",50,100]"));
        for (const std::string& d : c.drawn) EXPECT_TRUE(has_event(help, d)) << d;
        for (const std::string& d : c.not_drawn) EXPECT_FALSE(has_event(help, d)) << d;
    }
    // A pad's or the touch controls' help has no keys to show.
    Holding pad(Device::pad, with_keys({{plat::WalkLeft, "j"}}), "cs");
    EXPECT_FALSE(has_event(help_tick(), "\"klavesa"));
}

// Not a test: the screens of each case as pictures for a look
// (--gtest_also_run_disabled_tests; VYSADEK_PROMPT_SHOTS names the folder).
TEST(Prompts, DISABLED_SaveTheScreens) {
    const char* env = std::getenv("VYSADEK_PROMPT_SHOTS");
    const std::string folder = env ? env : "/tmp";
    GameDir dir("6\r\n");
    start_game(dir);
    plat::set_capture(true);
    struct Case {
        const char* name;
        Device device;
        plat::Settings keys;
    } cases[] = {
        {"keyboard", Device::keyboard, plat::Settings{}},
        {"rebound", Device::keyboard,
         with_keys({{plat::WalkLeft, "j"}, {plat::WalkRight, "l"}, {plat::Jump, "space"}, {plat::Weapon3, "q"},
                    {plat::Pause, "lshift"}})},
        {"rebound-numpad", Device::keyboard,
         with_keys({{plat::Weapon1, "kp1"}, {plat::Weapon2, "kp2"}, {plat::Weapon3, "kp3"}, {plat::Weapon4, "kp4"},
                    {plat::Weapon5, "kp5"}, {plat::Jump, "a"}, {plat::Pause, "pagedown"}})},
        {"pad", Device::pad, plat::Settings{}},
        {"touch", Device::touch, plat::Settings{}},
    };
    for (const char* lang : {"cs", "en"})
        for (const Case& c : cases) {
            Holding holding(c.device, c.keys, lang);
            zelvan.load("data\\zelvan.dat");
            const std::string base = folder + "/" + c.name + "-" + lang + "-";
            title_tick();
            plat::save_screenshot(base + "title.png");
            game.title_screen = false;
            game.in_menu = true;
            game.menu_mouse_x = 700;
            game.menu_mouse_y = 730;
            tick();
            plat::save_screenshot(base + "menu.png");
            help_tick();
            plat::save_screenshot(base + "help.png");
            start_level_directly(1);
            ticks(3);
            plat::save_screenshot(base + "play.png");
            game.paused = true;
            tick();
            plat::save_screenshot(base + "pause.png");
            game.paused = false;
            start_level_directly(1);
            ticks(2);
            game.quit_prompt = true;
            tick();
            plat::save_screenshot(base + "quit.png");
            game.quit_prompt = false;
            game.in_menu = true;
            open_settings(false);
            tick();
            plat::save_screenshot(base + "settings.png");
            press_key(plat::VK_ESCAPE);
            tick();
            release_key(plat::VK_ESCAPE);
        }
    plat::use_language("cs");
    zelvan.load("data\\zelvan.dat");
}
