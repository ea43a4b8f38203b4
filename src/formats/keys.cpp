#include "keys.h"

#include <array>

namespace plat {

namespace {
// The named keys besides letters and digits, with their codes (the numbering
// the game's own keys come from).
struct NamedKey {
    int code;
    const char* name;
};
constexpr NamedKey named_keys[] = {
    {VK_ESCAPE, "esc"}, {VK_RETURN, "enter"}, {VK_SPACE, "space"}, {VK_LEFT, "left"}, {VK_RIGHT, "right"},
    {VK_UP, "up"}, {VK_DOWN, "down"}, {0x08, "backspace"}, {0x09, "tab"}, {0x21, "pageup"},
    {0x22, "pagedown"}, {0x23, "end"}, {0x24, "home"}, {0x2D, "insert"}, {0x2E, "delete"},
    {0x60, "kp0"}, {0x61, "kp1"}, {0x62, "kp2"}, {0x63, "kp3"}, {0x64, "kp4"}, {0x65, "kp5"},
    {0x66, "kp6"}, {0x67, "kp7"}, {0x68, "kp8"}, {0x69, "kp9"}, {0x70, "f1"}, {VK_F2, "f2"},
    {0x72, "f3"}, {0x73, "f4"}, {0x74, "f5"}, {0x75, "f6"}, {0x76, "f7"}, {0x77, "f8"},
    {0x78, "f9"}, {0x79, "f10"}, {0x7A, "f11"}, {0x7B, "f12"}, {0xA0, "lshift"}, {0xA1, "rshift"},
    {0xA2, "lctrl"}, {0xA3, "rctrl"}, {0xA4, "lalt"}, {0xA5, "ralt"}, {0xBA, "semicolon"},
    {0xBB, "equals"}, {0xBC, "comma"}, {0xBD, "minus"}, {0xBE, "period"}, {0xBF, "slash"},
    {0xC0, "backquote"}, {0xDB, "leftbracket"}, {0xDC, "backslash"}, {0xDD, "rightbracket"},
    {0xDE, "quote"},
};
}  // namespace

const char* key_name(int code) {
    static const std::array<std::string, 36> letters_digits = [] {
        std::array<std::string, 36> a;
        for (int i = 0; i < 26; ++i) a[i] = std::string(1, char('a' + i));
        for (int i = 0; i < 10; ++i) a[26 + i] = std::string(1, char('0' + i));
        return a;
    }();
    if (code >= vk_letter('a') && code <= vk_letter('z')) return letters_digits[code - vk_letter('a')].c_str();
    if (code >= vk_digit(0) && code <= vk_digit(9)) return letters_digits[26 + code - vk_digit(0)].c_str();
    for (const NamedKey& k : named_keys)
        if (k.code == code) return k.name;
    return nullptr;
}

int key_from_name(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return vk_letter(name[0]);
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return vk_digit(name[0] - '0');
    for (const NamedKey& k : named_keys)
        if (name == k.name) return k.code;
    return -1;
}

bool game_key(int code) {
    return (code >= vk_letter('a') && code <= vk_letter('z')) || (code >= vk_digit(0) && code <= vk_digit(9)) ||
           code == VK_ESCAPE || code == VK_RETURN || code == VK_SPACE || code == VK_LEFT || code == VK_RIGHT ||
           code == VK_UP || code == VK_DOWN || code == VK_F2;
}

bool bindable_key(int code) { return key_name(code) != nullptr && code != VK_ESCAPE && code != VK_F2; }

}  // namespace plat
