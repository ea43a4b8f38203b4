// Input scripts: the replay and recording format, one input event a line
// (README, The headless runner), and the events as the platform queues
// them.
#include "shell/script.h"

#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/input.h"

namespace {

int key_code(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return plat::vk_letter(name[0]);
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return plat::vk_digit(name[0] - '0');
    if (name == "esc") return plat::VK_ESCAPE;
    if (name == "up") return plat::VK_UP;
    if (name == "down") return plat::VK_DOWN;
    if (name == "left") return plat::VK_LEFT;
    if (name == "right") return plat::VK_RIGHT;
    if (name == "space") return plat::VK_SPACE;
    if (name == "enter") return plat::VK_RETURN;
    if (name == "f2") return plat::VK_F2;
    return -1;
}

std::string key_name(int vk) {
    if (vk >= plat::vk_letter('a') && vk <= plat::vk_letter('z')) return std::string(1, char('a' + vk - plat::vk_letter('a')));
    if (vk >= plat::vk_digit(0) && vk <= plat::vk_digit(9)) return std::string(1, char('0' + vk - plat::vk_digit(0)));
    for (const char* n : {"esc", "up", "down", "left", "right", "space", "enter", "f2"})
        if (key_code(n) == vk) return n;
    return "";
}

int button_code(const std::string& name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    return -1;
}

}  // namespace

std::vector<ScriptEvent> parse_input_script(const std::string& text, const std::string& name) {
    std::vector<ScriptEvent> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            return std::runtime_error(name + ":" + std::to_string(n) + ": " + why);
        };
        auto number = [&](const std::string& s) {
            size_t used = 0;
            long long v = 0;
            try {
                v = std::stoll(s, &used);
            } catch (...) {
                throw bad("'" + s + "' is not a number");
            }
            if (used != s.size() || v < -1000000000LL || v > 1000000000LL)
                throw bad("'" + s + "' is not a number");
            return int(v);
        };
        ScriptEvent e;
        e.tick = number(w[0]);
        if (e.tick < 1) throw bad("ticks count from 1");
        if (e.tick > max_script_tick)
            throw bad("tick " + w[0] + " is past the last a script may name, " + std::to_string(max_script_tick) +
                      " (ten hours of play)");
        if (!out.empty() && e.tick < out.back().tick) throw bad("events must be in tick order");
        if (w.size() < 2) throw bad("an event needs a kind");
        const std::string& kind = w[1];
        if (kind == "key") {
            if (w.size() != 4) throw bad("expected: T key NAME down|up");
            e.kind = ScriptEvent::Key;
            e.vk = key_code(w[2]);
            if (e.vk < 0) throw bad("unknown key '" + w[2] + "'");
            if (w[3] != "down" && w[3] != "up") throw bad("a key goes down or up");
            e.down = w[3] == "down";
        } else if (kind == "move") {
            if (w.size() != 4) throw bad("expected: T move X Y");
            e.kind = ScriptEvent::Move;
            e.x = number(w[2]);
            e.y = number(w[3]);
        } else if (kind == "press" || kind == "release") {
            if (w.size() != 5) throw bad("expected: T " + kind + " left|right|middle X Y");
            e.kind = kind == "press" ? ScriptEvent::Press : ScriptEvent::Release;
            e.button = button_code(w[2]);
            if (e.button < 0) throw bad("unknown button '" + w[2] + "'");
            e.x = number(w[3]);
            e.y = number(w[4]);
        } else if (kind == "wheel") {
            if (w.size() != 3 || (w[2] != "+1" && w[2] != "-1")) throw bad("expected: T wheel +1|-1");
            e.kind = ScriptEvent::Wheel;
            e.wheel = w[2] == "+1" ? 1 : -1;
        } else if (kind == "focus") {
            if (w.size() != 3 || w[2] != "lost") throw bad("expected: T focus lost");
            e.kind = ScriptEvent::FocusLost;
        } else {
            throw bad("unknown event '" + kind + "'");
        }
        out.push_back(e);
    }
    return out;
}

std::optional<std::string> script_progress(const std::string& text) {
    std::istringstream in(text);
    std::optional<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#! progress: ", 0) != 0) continue;
        std::string v = line.substr(13);
        for (size_t p; (p = v.find("\\r")) != std::string::npos;) v.replace(p, 2, "\r");
        for (size_t p; (p = v.find("\\n")) != std::string::npos;) v.replace(p, 2, "\n");
        found = v;
    }
    return found;
}

std::string format_script_event(const ScriptEvent& e) {
    static const char* const buttons[] = {"left", "right", "middle"};
    const std::string t = std::to_string(e.tick) + " ";
    const std::string at = " " + std::to_string(e.x) + " " + std::to_string(e.y);
    switch (e.kind) {
        case ScriptEvent::Key: return t + "key " + key_name(e.vk) + (e.down ? " down" : " up");
        case ScriptEvent::Move: return t + "move" + at;
        case ScriptEvent::Press: return t + "press " + buttons[e.button] + at;
        case ScriptEvent::Release: return t + "release " + buttons[e.button] + at;
        case ScriptEvent::Wheel: return t + (e.wheel > 0 ? "wheel +1" : "wheel -1");
        case ScriptEvent::FocusLost: return t + "focus lost";
    }
    return t;
}

plat::InputEvent to_input(const ScriptEvent& e) {
    plat::InputEvent m;
    m.x = e.x;
    m.y = e.y;
    m.button = e.button;
    m.wheel = e.wheel;
    m.vk = e.vk;
    m.down = e.down;
    switch (e.kind) {
        case ScriptEvent::Key: m.kind = plat::InputEvent::Key; break;
        case ScriptEvent::Move: m.kind = plat::InputEvent::Move; break;
        case ScriptEvent::Press: m.kind = plat::InputEvent::Press; break;
        case ScriptEvent::Release: m.kind = plat::InputEvent::Release; break;
        case ScriptEvent::Wheel: m.kind = plat::InputEvent::Wheel; break;
        case ScriptEvent::FocusLost: m.kind = plat::InputEvent::FocusLost; break;
    }
    return m;
}

ScriptEvent to_script(const plat::InputEvent& m, int64_t tick) {
    ScriptEvent e;
    e.tick = int(tick);
    e.x = m.x;
    e.y = m.y;
    e.button = m.button;
    e.wheel = m.wheel;
    e.vk = m.vk;
    e.down = m.down;
    switch (m.kind) {
        case plat::InputEvent::Key: e.kind = ScriptEvent::Key; break;
        case plat::InputEvent::Move: e.kind = ScriptEvent::Move; break;
        case plat::InputEvent::Press: e.kind = ScriptEvent::Press; break;
        case plat::InputEvent::Release: e.kind = ScriptEvent::Release; break;
        case plat::InputEvent::Wheel: e.kind = ScriptEvent::Wheel; break;
        case plat::InputEvent::FocusLost: e.kind = ScriptEvent::FocusLost; break;
    }
    return e;
}
