// The five screens besides play: title, quit prompt, pause, main menu and
// loading screen. Each draws, tests its keys and flips.
#include <string>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/texts.h"
#include "levels/levels.h"
#include "shell/shell.h"
#include "state/data.h"

namespace {

using plat::N_;
using plat::tr;

constexpr uint32_t black = plat::rgb(0, 0, 0), yellow = plat::rgb(255, 255, 0),
                   red = plat::rgb(255, 0, 0);

// A caption with a shadow: black, then yellow 2 pixels right and down.
void shadowed(int x, int y, const std::string& text) {
    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_size = 18;
    c.font_name = "Arial Black";
    c.font_color = black;
    c.text_out(x, y, text);
    c.font_color = yellow;
    c.text_out(x + 2, y + 2, text);
    c.release();
}

// One mission of the menu: where its picture lies, the box that answers to the pointer, and its
// caption. The box is kept apart from the picture's corner because the two differ: mission 1 is
// drawn from y 50 but answers from y 21.
struct Mission {
    int pic_x, pic_y;
    int box_x0, box_x1, box_y0, box_y1;  // exclusive on all four sides
    const char* caption;
    int cap_x, cap_y;
};

// Order matters: entry i is mission i + 1 and is drawn with picture "lev" plus that number. N_
// only marks the captions; draw_menu passes them through tr when it draws, so they follow a change
// of language.
const Mission missions[6] = {
    {10, 50, 10, 220, 20, 300, N_("Záchranná mise"), 10, 300},
    {400, 50, 400, 600, 20, 300, N_("Seznámení se sousedy"), 400, 300},
    {750, 50, 750, 960, 20, 300, N_("Pěkné to tu máte.."), 750, 300},
    {10, 400, 10, 220, 370, 630, N_("Chlupatý problém"), 10, 650},
    {400, 400, 400, 600, 370, 630, N_("jde to ztuha..."), 400, 650},
    {750, 400, 750, 960, 370, 630, N_("Boj o život.."), 750, 650},
};

// The settings plate of the menu's picture: in the bottom strip right of
// the controls plate, clear of the missions' boxes and captions, of the
// controls help and of the "ESC = konec hry" hint. Exclusive on all sides.
constexpr int settings_x0 = 640, settings_x1 = 812, settings_y0 = 704, settings_y1 = 762;

}  // namespace

// Both edges are left out, so x 641 to 811 and y 705 to 761 count as over the plate.
bool over_settings_control(int x, int y) {
    return settings_x0 < x && x < settings_x1 && settings_y0 < y && y < settings_y1;
}

void unpack_menu_soon() {
    for (const char* pic : {"pozadi", "lev1", "lev2", "lev3", "lev4", "lev5", "lev6", "kur1", "kur2"})
        zelvan.unpack_soon(pic);
}

void unpack_title() {
    zelvan.unpack_soon("demo");
    // The menu follows the title: the workers unpack it while the title shows.
    unpack_menu_soon();
    zelvan.find("demo");
}

void draw_title() {
    zelvan.draw("demo", 0, 0);
    draw_title_prompt();
    if (plat::key_down(plat::VK_ESCAPE)) {
        game.title_screen = false;
        game.key_delay = 20;
        plat::music_play();
    }
    plat::display_flip();
}

void draw_quit_prompt() {
    game.trigger_held = false;
    shadowed(300, 300, quit_prompt_caption());
    if (plat::key_down(plat::vk_letter('a')) && game.key_delay == 0) {
        plat::music_play();
        game.quit_prompt = false;
        game.in_menu = true;
        game.key_delay = 20;
    }
    if (plat::key_down(plat::VK_ESCAPE) && game.key_delay == 0) {
        game.quit_prompt = false;
        game.key_delay = 20;
    }
    plat::display_flip();
}

void draw_pause() {
    game.trigger_held = false;
    shadowed(300, 300, pause_caption());
    shadowed(300, 330, pause_settings_hint());
    if (plat::key_down(plat::VK_F2) && game.key_delay == 0) {
        open_settings(true);
        return;
    }
    if (plat::key_down(plat::vk_letter('p')) && game.key_delay == 0) {
        game.paused = false;
        game.key_delay = 20;
    }
    if (plat::key_down(plat::VK_ESCAPE) && game.key_delay == 0) {
        game.paused = false;
        game.key_delay = 20;
    }
    plat::display_flip();
}

void draw_menu() {
    // No loop of the level left behind keeps sounding in the menu.
    dily.stop(0);
    dily.stop(1);
    dily.stop(2);
    dily.stop(3);
    if (game.level > 2) dily.stop(4);
    if (game.level == 4) dily.stop(6);
    game.death_frames = 0;
    game.trigger_held = false;
    zelvan.draw("pozadi", 0, 0);
    draw_menu_hints();

    std::string caption;
    int cap_x = -100, cap_y = -100;
    game.menu_choice = 0;
    int pointer = 1;
    const int mx = game.menu_mouse_x, my = game.menu_mouse_y;
    const bool in_help = 382 < mx && mx < 540 && my > 700;
    if (!in_help) {
        for (int i = 0; i < 6; ++i)
            zelvan.draw("lev" + std::to_string(i + 1), missions[i].pic_x, missions[i].pic_y);
        for (int i = 0; i < 6; ++i) {
            const Mission& m = missions[i];
            if (!(m.box_x0 < mx && mx < m.box_x1 && m.box_y0 < my && my < m.box_y1)) continue;
            const int number = i + 1;
            pointer = 2;
            if (number > 1 && !(game.levels_open >= number)) {
                zelvan.draw("ne", m.pic_x, m.pic_y);
                pointer = 1;
            }
            caption = tr(m.caption);
            cap_x = m.cap_x;
            cap_y = m.cap_y;
            game.menu_choice = number;
        }
        shadowed(cap_x, cap_y, caption);
        // The settings plate is lit under the pointer.
        if (over_settings_control(mx, my)) {
            zelvan.draw(lit_settings_plate(), settings_x0, settings_y0);
            pointer = 2;
        }
    } else {
        draw_controls_help();
    }
    zelvan.draw("kur" + std::to_string(pointer), mx, my);
    if (plat::key_down(plat::VK_ESCAPE) && game.key_delay == 0) plat::close_window();
    if (plat::key_down(plat::VK_F2) && game.key_delay == 0) open_settings(false);
    plat::display_flip();
}

void draw_loading_screen() {
    // The card's first tick: the level's pictures are unpacked behind it.
    if (game.loading_frames == 300) unpack_level_pictures();
    plat::display_fill(black);
    --game.loading_frames;
    if (game.level >= 1 && game.level <= 6)
        zelvan.draw("cedule" + std::to_string(game.level), 165, 155);
    plat::Canvas& c = plat::canvas();
    c.brush_style = plat::Canvas::Brush::Clear;
    c.font_size = 18;
    c.font_color = yellow;
    c.font_name = "ms sans serif";
    c.text_out(10, 670, tr("Nahrávám data..."));
    c.brush_style = plat::Canvas::Brush::Solid;
    c.brush_color = red;
    c.rectangle(0, 700, game.loading_frames, 710);
    c.release();
    plat::display_flip();
}
