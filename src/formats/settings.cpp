#include "settings.h"

#include <algorithm>
#include <optional>

#include "keys.h"
#include "text_format.h"

namespace plat {

bool language_code(const std::string& s) { return is_language_code(s); }

namespace {

struct ActionInfo {
    int game_key;
    const char* entry;
};
const ActionInfo actions[action_count] = {
    {VK_LEFT, "key_left"},      {VK_RIGHT, "key_right"},    {VK_UP, "key_jump"},
    {vk_digit(1), "key_weapon1"}, {vk_digit(2), "key_weapon2"}, {vk_digit(3), "key_weapon3"},
    {vk_digit(4), "key_weapon4"}, {vk_digit(5), "key_weapon5"}, {vk_letter('p'), "key_pause"},
};

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The length of the sequence of UTF-8 bytes at `i` and its code point; 0
// when the bytes there are no UTF-8 (a stray byte, an overlong form, a
// surrogate, past U+10FFFF, cut short).
size_t utf8_char(const std::string& s, size_t i, unsigned& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2, cp = c & 0x1Fu, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0Fu, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

namespace {
// A byte's two lowercase hex digits.
std::string hex2(unsigned v) {
    static const char digits[] = "0123456789abcdef";
    return {digits[v >> 4 & 15], digits[v & 15]};
}
}  // namespace

std::string quoted_for_terminal(const std::string& s) {
    // What the file says is shown, never obeyed: a terminal takes control
    // characters (ESC, and C1's CSI) as orders, so they are shown escaped,
    // as is every byte that is no UTF-8; a long text is cut.
    constexpr size_t shown = 80;
    std::string out = "'";
    size_t chars = 0, i = 0;
    while (i < s.size() && chars < shown) {
        unsigned cp = 0;
        const size_t n = utf8_char(s, i, cp);
        if (n == 0) {
            out += "\\x" + hex2(static_cast<unsigned char>(s[i]));
            i += 1;
        } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            if (cp == '\t') out += "\\t";
            else if (cp == '\r') out += "\\r";
            else if (cp == '\n') out += "\\n";
            else out += (cp < 0x80 ? "\\x" : "\\u00") + hex2(cp);
            i += n;
        } else {
            out.append(s, i, n);
            i += n;
        }
        ++chars;
    }
    if (i < s.size()) out += "...";
    return out + "'";
}

namespace {

bool parse_level(const std::string& v, int& out, int highest = 100) {
    if (v.empty() || v.size() > 3) return false;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > highest) return false;
    out = n;
    return true;
}

}  // namespace

int action_game_key(int action) { return actions[action].game_key; }
const char* action_entry(int action) { return actions[action].entry; }

std::array<int, action_count> Settings::default_keys() {
    std::array<int, action_count> k{};
    for (int i = 0; i < action_count; ++i) k[i] = actions[i].game_key;
    return k;
}

Settings parse_settings(const std::string& text, const std::string& name, std::vector<std::string>& warnings) {
    Settings s;
    // Per action, the line its key came from (0: the default), so a key
    // taken twice names both lines.
    std::array<int, action_count> key_line{};
    std::vector<std::pair<std::string, int>> seen;  // entry, its first line
    // A few faulty lines are named; the rest are counted in one line, so a
    // file of a million faults says six lines, not a million.
    constexpr int named_at_most = 5;
    int faults = 0;
    auto warn_line = [&](int line, const std::string& why) {
        if (++faults <= named_at_most) warnings.push_back(name + ":" + std::to_string(line) + ": " + why);
    };
    const auto q = quoted_for_terminal;
    // Lines end as any editor ends them: CR LF (Windows), LF, CR alone (an
    // old Mac). A byte-order mark before the first line (Notepad's UTF-8) is
    // no part of it.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int n = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++n;
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        auto warn = [&](const std::string& why) { warn_line(n, why); };
        const size_t eq = t.find('=');
        if (eq == std::string::npos) {
            warn(q(t) + " is not an entry (NAME = VALUE); ignored");
            continue;
        }
        const std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        int action = -1;
        for (int i = 0; i < action_count; ++i)
            if (key == actions[i].entry) action = i;
        if (action < 0 && key != "music" && key != "effects" && key != "fullscreen" && key != "language" &&
            key != "scaling" && key != "pixels" && key != "motion" && key != "touch_size" &&
            key != "touch_transparency") {
            warn("unknown entry " + q(key) + "; ignored");
            continue;
        }
        int first_line = 0;
        for (const auto& [entry, first] : seen)
            if (entry == key) first_line = first;
        if (!first_line) seen.emplace_back(key, n);
        const int faults_before = faults;
        if (key == "music" || key == "effects") {
            int level = 0;
            if (!parse_level(value, level)) {
                warn(key + " takes 0 to 100 (per cent), not " + q(value) + "; 100 is used");
                level = 100;
            }
            (key == "music" ? s.music_volume : s.effects_volume) = level;
        } else if (key == "touch_size" || key == "touch_transparency") {
            const bool size = key == "touch_size";
            const int lo = size ? Settings::touch_size_min : 0,
                      hi = size ? Settings::touch_size_max : Settings::touch_transparency_max,
                      dflt = size ? Settings{}.touch_size : Settings{}.touch_transparency;
            int level = 0;
            if (!parse_level(value, level, hi) || level < lo) {
                warn(key + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + " (per cent), not " +
                     q(value) + "; " + std::to_string(dflt) + " is used");
                level = dflt;
            }
            (size ? s.touch_size : s.touch_transparency) = level;
        } else if (key == "fullscreen" || key == "scaling" || key == "pixels" || key == "motion") {
            // Entries of two values, the first of them the default.
            struct TwoWay {
                const char* entry;
                const char* first;
                const char* second;
                bool Settings::*field;
                bool first_sets;  // what the first value sets the field to
            };
            static const TwoWay two_ways[] = {{"fullscreen", "yes", "no", &Settings::fullscreen, true},
                                              {"scaling", "fill", "whole", &Settings::whole_scaling, false},
                                              {"pixels", "smooth", "sharp", &Settings::sharp_pixels, false},
                                              {"motion", "exact", "smooth", &Settings::smooth_motion, false}};
            for (const TwoWay& way : two_ways) {
                if (key != way.entry) continue;
                if (value != way.first && value != way.second)
                    warn(key + " takes " + way.first + " or " + way.second + ", not " + q(value) + "; " +
                         way.first + " is used");
                s.*way.field = value == way.second ? !way.first_sets : way.first_sets;
            }
        } else if (key == "language") {
            // Any language's code: which ones the game data holds is known
            // only once the game folder is (start-up says a missing one).
            if (language_code(value)) {
                s.language = value;
            } else {
                warn("language takes a language's code (cs, en, ...), not " + q(value) +
                     "; the desktop's language is used");
                s.language.clear();
            }
        } else {
            const int code = key_from_name(value);
            const std::string dflt = key_name(actions[action].game_key);
            if (!bindable_key(code)) {
                warn(key + ": " + (code < 0 ? "no key is called " + q(value) : q(value) + " cannot be bound") +
                     "; " + dflt + " is used");
                s.keys[action] = actions[action].game_key;
                key_line[action] = 0;
            } else {
                s.keys[action] = code;
                key_line[action] = n;
            }
        }
        // A repeated entry is said once, unless its value was said already.
        if (first_line && faults == faults_before)
            warn(key + " is given again (first on line " + std::to_string(first_line) + "); this line counts");
    }
    // One key stands for one action. Of two entries giving the same key the
    // earlier line keeps it and the later one goes back to its default.
    std::vector<int> order;
    for (int i = 0; i < action_count; ++i)
        if (key_line[i]) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key_line[a] < key_line[b]; });
    for (size_t k = 0; k < order.size(); ++k)
        for (size_t e = 0; e < k; ++e) {
            const int a = order[k], first = order[e];
            if (!key_line[first] || s.keys[a] != s.keys[first]) continue;
            warn_line(key_line[a], std::string(actions[a].entry) + ": " + key_name(s.keys[a]) + " is " +
                                       actions[first].entry + " already; " + key_name(actions[a].game_key) +
                                       " is used");
            s.keys[a] = actions[a].game_key;
            key_line[a] = 0;
            break;
        }
    // An action left at its default whose key an entry took gets that
    // entry's default key instead: the two keys change places.
    for (int d = 0; d < action_count; ++d)
        for (int e = 0; e < action_count; ++e)
            if (!key_line[d] && key_line[e] && s.keys[d] == s.keys[e]) s.keys[d] = actions[e].game_key;
    if (faults > named_at_most) {
        const int more = faults - named_at_most;
        warnings.push_back(name + ": " + std::to_string(more) + (more == 1 ? " more line" : " more lines") +
                           " like these, not named; each keeps its default");
    }
    for (int i = 0; i < action_count; ++i)
        for (int j = i + 1; j < action_count; ++j)
            if (s.keys[i] == s.keys[j]) {
                warnings.push_back(name + ": " + actions[i].entry + " and " + actions[j].entry +
                                   " would share a key; every key is set to its default");
                s.keys = Settings::default_keys();
                return s;
            }
    return s;
}

std::string format_settings(const Settings& s) {
    std::string t =
        "# Výsadek: the player's settings, written by the game's settings screen.\n"
        "# Levels in per cent (0 to 100); keys by name (a..z, 0..9, left, right, up,\n"
        "# down, space, enter, tab, lshift, rctrl, lalt, f1..f12, kp0..kp9, ...).\n";
    t += "music = " + std::to_string(s.music_volume) + "\n";
    t += "effects = " + std::to_string(s.effects_volume) + "\n";
    t += std::string("fullscreen = ") + (s.fullscreen ? "yes" : "no") + "\n";
    t += std::string("scaling = ") + (s.whole_scaling ? "whole" : "fill") + "\n";
    t += std::string("pixels = ") + (s.sharp_pixels ? "sharp" : "smooth") + "\n";
    t += std::string("motion = ") + (s.smooth_motion ? "smooth" : "exact") + "\n";
    t += "touch_size = " + std::to_string(s.touch_size) + "\n";
    t += "touch_transparency = " + std::to_string(s.touch_transparency) + "\n";
    if (!s.language.empty()) t += "language = " + s.language + "\n";  // none: the desktop's
    for (int i = 0; i < action_count; ++i) {
        const char* k = key_name(s.keys[i]);
        t += std::string(actions[i].entry) + " = " + (k ? k : key_name(actions[i].game_key)) + "\n";
    }
    return t;
}

}  // namespace plat
