// The prompts that name the player's controls, after the device used last
// (plat::last_device()): the keys as the settings bind them, a game pad's
// buttons (Start pauses, Back is ESC, B the settings, Y the quit prompt's
// A; see the pad's table in README), or the on-screen touch controls (in
// play the pause and the cross, ESC, at the top left; in the pause the
// arrow carries on and the cog opens the settings; in the quit prompt the
// tick says yes and the cross no; a tap leaves the title and picks in the
// menu). With the keyboard and the default keys every prompt is the one the
// game always drew.
#include <algorithm>
#include <string>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/texts.h"
#include "shell/shell.h"
#include "state/data.h"

namespace {

using plat::Device;
using plat::tr;

Device device() { return plat::last_device(); }

// The controls help's place in the menu, and the key caps of its keyboard
// column (ovladani.svg) whose keys the settings change.
constexpr int help_x = 50, help_y = 100;
constexpr int cap_x = 486, letter_cap_x = 598, cap_w = 42, cap_h = 40;
constexpr uint32_t cap_ink = plat::rgb(0x1b, 0x1b, 0x1b);
int row_y(int row) { return 168 + 50 * row; }  // rows: left, right, jump, weapons, pause

// A key on a cap: the arrows as the picture draws them, any other key as
// the settings screen names it.
std::string cap_label(int action) {
    const int key = current_settings().keys[action];
    if (key == plat::VK_LEFT) return "←";
    if (key == plat::VK_RIGHT) return "→";
    if (key == plat::VK_UP) return "↑";
    if (key == plat::VK_DOWN) return "↓";
    return action_key_caption(action);
}

// The bare sheet over [x0, x1) of a row of caps.
void blank(int x0, int x1, int row) {
    for (int x = x0; x < x1; x += 56) zelvan.draw("ovladani_list", help_x + std::min(x, x1 - 56), help_y + row_y(row) - 3);
}

// A cap with its key, centred on cx (picture coordinates): the font shrunk
// until the name fits, on the picture's cap, or on a wider one reaching
// left (the word beside the cap stays clear), or on a narrow one.
void cap(int cx, int row, const std::string& label, bool narrow = false) {
    plat::Canvas& c = plat::canvas();
    const plat::Canvas kept = c;  // the screens after rely on the canvas as they left it
    c.brush_style = plat::Canvas::Brush::Clear;
    const bool arrow = label == "←" || label == "→" || label == "↑" || label == "↓";
    c.font_name = arrow ? "ms sans serif" : "Arial Black";
    const int widest = narrow ? 24 : 72;
    auto fit = [&](const std::string& text) {
        for (int s : {16, 14, 12, 11, 10, 9, 8}) {
            c.font_size = s;
            if (c.text_width(text) <= widest) break;
        }
    };
    fit(label);
    const int w = c.text_width(label);
    const bool wide = !narrow && w > cap_w - 8;
    if (wide) cx -= 9;
    const int pic_w = narrow ? 32 : wide ? 84 : 46;
    const int y = help_y + row_y(row);
    zelvan.draw(narrow ? "klavesa3" : wide ? "klavesa2" : "klavesa", help_x + cx - pic_w / 2, y - 2);
    c.font_color = cap_ink;
    const size_t space = label.find(' ');
    if (narrow && c.font_size < 12 && space != std::string::npos) {
        // Too long for a narrow cap ("Num 4"): its two words one over the other.
        const std::string top = label.substr(0, space), bottom = label.substr(space + 1);
        c.font_size = 16;
        fit(top);
        const int size = c.font_size;
        fit(bottom);
        c.font_size = std::min(size, c.font_size);
        c.text_out(help_x + cx - c.text_width(top) / 2, y + 4, top);
        c.text_out(help_x + cx - c.text_width(bottom) / 2, y + 20, bottom);
    } else {
        c.text_out(help_x + cx - w / 2, y + (cap_h - c.font_size * 3 / 2) / 2 - 1, label);
    }
    c.release();
    c = kept;
}

// The keys of the keyboard column as the settings bind them, over the
// picture's default ones; only where a binding differs.
void draw_bound_keys() {
    const auto& keys = current_settings().keys;
    const auto defaults = plat::Settings::default_keys();
    auto changed = [&](int action) { return keys[action] != defaults[action]; };
    auto taken = [&](int key) {  // a key an action took from its own use
        for (int a = 0; a < plat::action_count; ++a)
            if (keys[a] == key && defaults[a] != key) return true;
        return false;
    };
    // Walking and jumping: the action's key, and the letter beside it
    // unless an action took it.
    const int letters[3] = {plat::vk_letter('a'), plat::vk_letter('d'), plat::vk_letter('w')};
    for (int a : {plat::WalkLeft, plat::WalkRight, plat::Jump}) {
        if (taken(letters[a])) blank(cap_x + cap_w + 8, letter_cap_x + cap_w + 4, a);
        if (changed(a)) cap(cap_x + cap_w / 2, a, cap_label(a));
    }
    // The weapons: "1 až 5", or all five keys side by side.
    bool weapons = false;
    for (int a = plat::Weapon1; a <= plat::Weapon5; ++a) weapons = weapons || changed(a);
    if (weapons) {
        blank(cap_x - 4, letter_cap_x + cap_w + 4, 3);
        for (int a = plat::Weapon1; a <= plat::Weapon5; ++a) cap(cap_x + 14 + (a - plat::Weapon1) * 31, 3, cap_label(a), true);
    }
    if (changed(plat::Pause)) cap(cap_x + cap_w / 2, 4, cap_label(plat::Pause));
}

}  // namespace

void draw_title_prompt() {
    if (device() == Device::pad) zelvan.draw("demo_pad", 360, 698);
    if (device() == Device::touch) zelvan.draw("demo_dotyk", 360, 698);
}

void draw_menu_hints() {
    if (device() == Device::pad) zelvan.draw("pata_pad", 0, 697);
    if (device() == Device::touch) zelvan.draw("pata_dotyk", 0, 697);
}

const char* lit_settings_plate() {
    return device() == Device::pad ? "nastaveni_pad" : device() == Device::touch ? "nastaveni_dotyk" : "nastaveni";
}

void draw_controls_help() {
    if (device() == Device::pad) {
        zelvan.draw("ovladani_pad", help_x, help_y);
    } else if (device() == Device::touch) {
        zelvan.draw("ovladani_dotyk", help_x, help_y);
    } else {
        zelvan.draw("ovladani", help_x, help_y);
        draw_bound_keys();
    }
}

std::string status_line_hint() {
    if (device() == Device::pad) return tr("Start=pause                            Back=navrat do menu ");
    if (device() == Device::touch) return tr("Vlevo nahoře: pauza a křížek = návrat do menu");
    // The pause's key as the player has it (P unless changed in the settings).
    return plat::fill(tr("%s=pause                            ESC=navrat do menu "), action_key_caption(plat::Pause));
}

std::string pause_caption() {
    if (device() == Device::pad) return tr("Přestávka....Start=pokračuj...");
    if (device() == Device::touch) return tr("Přestávka....šipka=pokračuj...");
    return tr("Přestávka....ESC=pokračuj...");
}

std::string pause_settings_hint() {
    if (device() == Device::pad) return tr("B=nastavení");
    if (device() == Device::touch) return tr("ozubené kolo=nastavení");
    return tr("F2=nastavení");
}

std::string quit_prompt_caption() {
    if (device() == Device::pad) return tr("Chceš ukončit misi Y=ano    Back=pokračuj...");
    if (device() == Device::touch) return tr("Ukončit misi? fajfka=ano    křížek=pokračuj...");
    return tr("Chceš ukončit misi A=ano    ESc=pokračuj...");
}

std::string settings_hint() {
    if (device() == Device::pad) return tr("kříž ↑ ↓ = výběr     ← → = změna     A = zvolit     B = zpět");
    if (device() == Device::touch) return tr("klepni na řádek = zvolit     Zpět = zpět");
    return tr("↑ ↓ = výběr     ← → = změna     Enter = zvolit     ESC = zpět");
}

std::string settings_waiting_hint() {
    // A pad's Back is ESC; a click, and so a tap, gives up waiting.
    if (device() == Device::pad) return tr("Stiskni klávesu pro tuto činnost.   Back = ponechat");
    if (device() == Device::touch) return tr("Stiskni klávesu pro tuto činnost.   klepnutí = ponechat");
    return tr("Stiskni klávesu pro tuto činnost.   ESC = ponechat");
}
