// The touch screen (touch.h): SDL's finger events as the game's keys,
// buttons and pointer moves, and the on-screen controls drawn over the
// window's picture.
//
// Every place here is in the window's pixels (the renderer's output). SDL's
// renderer rewrites a finger's place into the picture's own area, clamped to
// its edges, which would put every touch in the bars on the picture's rim;
// so a watch set before the renderer's keeps the place the system gave in
// the event's spare bytes (keep_touch_place), and that is what counts.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display.h"
#include "input.h"
#include "probes.h"
#include "touch.h"
#include "window_sdl.h"

namespace plat {

namespace {

using Control = TouchControl;
constexpr int control_count = int(Control::count);

// Where the window's place of a finger is kept in its event: past the
// finger event's own fields, inside SDL_Event's padding.
constexpr size_t kept_at = sizeof(SDL_TouchFingerEvent);
static_assert(kept_at + 2 * sizeof(float) <= sizeof(SDL_Event), "no room beside a finger event");

struct Style {
    int size = 100, transparency = 30;
} g_style;

TouchScreen g_screen = TouchScreen::title;

enum class Shape { round, square };
struct Button {
    Control control;
    float x, y, r;  // centre, and the radius (half the side of a square)
    Shape shape;
};

// The window's size and where the picture lies in it, in output pixels.
struct Frame {
    float w = 0, h = 0;
    float px = 0, py = 0, scale = 1;  // the picture's top left, output pixels per game pixel
    bool known = false;
};

Frame frame() {
    Frame f;
    SDL_Renderer* r = sdl::renderer();
    int ow = 0, oh = 0, ww = 0, wh = 0;
    if (!r || !sdl::window || SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return f;
    SDL_GetWindowSize(sdl::window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return f;
    // The picture's corners, from the renderer's own scaling (whole or
    // filling), in window points, then pixels.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderLogicalToWindow(r, 0, 0, &x0, &y0);
    SDL_RenderLogicalToWindow(r, float(screen_w), float(screen_h), &x1, &y1);
    const float kx = float(ow) / float(ww), ky = float(oh) / float(wh);
    f.w = float(ow);
    f.h = float(oh);
    f.px = float(x0) * kx;
    f.py = float(y0) * ky;
    f.scale = std::max(0.01f, float(x1 - x0) * kx / float(screen_w));
    f.known = true;
    return f;
}

bool has_controls(TouchScreen s) { return s == TouchScreen::play || s == TouchScreen::pause || s == TouchScreen::prompt; }

// The unit of the controls' sizes: a walking button's side. A seventh of
// the window's shorter side, as the player sets it, small enough for the
// right column (3.6 units) to fit.
float unit(const Frame& f) {
    const float d = std::clamp(std::min(f.w, f.h) * 0.14f, 40.0f, 160.0f) * float(g_style.size) / 100.0f;
    return std::min(d, f.h / 3.8f);
}

// The controls of a screen. The walking cluster is at the bottom left, the
// firing one at the bottom right, pause and ESC at the top left; in the
// bars beside the picture when they are wide enough, else over its edges.
std::vector<Button> layout(TouchScreen s, const Frame& f) {
    std::vector<Button> out;
    if (!has_controls(s) || !f.known) return out;
    const float d = unit(f);
    const float m = 0.3f * d, gap = 0.25f * d, fire_r = 0.55f * d;
    const float left_cluster = 2.0f * d + gap, right_cluster = 2 * fire_r + gap + d;
    const float left_bar = f.px, right_bar = f.w - (f.px + screen_w * f.scale);
    // Each cluster's outer edge: in the middle of its bar when it fits there.
    const float lx = left_bar >= left_cluster + 2 * m ? (left_bar - left_cluster) / 2 : m;
    const float rx = right_bar >= right_cluster + 2 * m ? f.w - (right_bar - right_cluster) / 2 : f.w - m;
    const float bottom = f.h - m;
    const float col0 = lx + 0.5f * d, col1 = lx + 1.5f * d + gap;
    // The right cluster: fire in the corner, jump beside it, the aim above fire.
    const float fire_x = rx - fire_r, fire_y = bottom - fire_r;
    const float jump_x = rx - 2 * fire_r - gap - 0.5f * d, jump_y = bottom - 0.5f * d;
    const float aim_r = 0.375f * d;
    const float down_y = fire_y - fire_r - 0.2f * d - aim_r, up_y = down_y - 2 * aim_r - 0.2f * d;
    const float top_y = m + 0.4f * d;
    auto add = [&](Control c, float x, float y, float r, Shape sh = Shape::round) { out.push_back({c, x, y, r, sh}); };
    switch (s) {
        case TouchScreen::play:
            add(Control::walk_left, col0, bottom - 0.5f * d, 0.5f * d, Shape::square);
            add(Control::walk_right, col1, bottom - 0.5f * d, 0.5f * d, Shape::square);
            add(Control::weapon_before, col0, bottom - d - gap - 0.35f * d, 0.35f * d, Shape::square);
            add(Control::weapon_after, col1, bottom - d - gap - 0.35f * d, 0.35f * d, Shape::square);
            add(Control::escape, col0, top_y, 0.4f * d);
            add(Control::pause, col1, top_y, 0.4f * d);
            add(Control::fire, fire_x, fire_y, fire_r);
            add(Control::jump, jump_x, jump_y, 0.5f * d);
            add(Control::aim_down, fire_x, down_y, aim_r);
            add(Control::aim_up, fire_x, up_y, aim_r);
            break;
        case TouchScreen::pause:
            // Carry on where the pause was pressed, and large where fire is.
            add(Control::carry_on, col1, top_y, 0.4f * d);
            add(Control::carry_on, fire_x, fire_y, fire_r);
            add(Control::settings, jump_x, jump_y, 0.5f * d);
            break;
        case TouchScreen::prompt:
            // No where ESC was pressed, and at the bottom left; yes where fire is.
            add(Control::escape, col0, top_y, 0.4f * d);
            add(Control::escape, col0 + 0.5f * (col1 - col0), bottom - 0.5f * d, 0.5f * d);
            add(Control::yes, fire_x, fire_y, fire_r);
            break;
        default: break;
    }
    return out;
}

// The control under a place: the nearest whose hit area (a third larger
// than what is drawn) holds it; -1 for none.
int control_at(const std::vector<Button>& buttons, float x, float y) {
    int best = -1;
    float best_d = 1.35f;
    for (const Button& b : buttons) {
        const float dx = std::abs(x - b.x) / b.r, dy = std::abs(y - b.y) / b.r;
        const float dist = b.shape == Shape::round ? std::sqrt(dx * dx + dy * dy) : std::max(dx, dy);
        if (dist <= best_d) {
            best_d = dist;
            best = int(b.control);
        }
    }
    return best;
}

bool shown() { return last_device() == Device::touch && has_controls(g_screen); }

// ---- fingers

struct Finger {
    SDL_FingerID id = 0;
    int control = -1;        // the control it holds, or -1
    bool picture = false;    // it points and clicks in the picture
    bool pressed = false;    // the picture's press went out
    bool lifted = false;     // up, its release waiting for the next tick
    float x = 0, y = 0;      // where it is, output pixels
    float slide = 0;         // the vertical sliding not yet turned into aim
};
std::vector<Finger> g_fingers;
int g_held[control_count] = {};

void control_acts(int c, bool down) {
    using sdl::push_button;
    using sdl::push_key;
    switch (Control(c)) {
        case Control::walk_left: push_key(VK_LEFT, down); break;
        case Control::walk_right: push_key(VK_RIGHT, down); break;
        case Control::jump: push_button(1, down); break;
        case Control::fire: push_button(0, down); break;
        case Control::pause:
        case Control::carry_on: push_key(vk_letter('p'), down); break;
        case Control::escape: push_key(VK_ESCAPE, down); break;
        case Control::yes: push_key(vk_letter('a'), down); break;
        case Control::settings: push_key(VK_F2, down); break;
        case Control::weapon_before:
        case Control::weapon_after:
            if (down) {
                InputEvent w;
                w.kind = InputEvent::Wheel;
                w.wheel = Control(c) == Control::weapon_after ? 1 : -1;
                pointer_position(w.x, w.y);
                push_mouse_event(w);
            }
            break;
        default: break;  // the aim moves by the tick
    }
}

// A control is down while any finger holds it.
void hold(int c, bool down) {
    if (c < 0) return;
    if (down && g_held[c]++ == 0) control_acts(c, true);
    if (!down && g_held[c] > 0 && --g_held[c] == 0) control_acts(c, false);
}

void let_go(Finger& f) {
    hold(f.control, false);
    f.control = -1;
    if (f.picture && f.pressed) sdl::push_button(0, false);
    f.picture = false;
}

Finger* live_finger(SDL_FingerID id) {
    for (Finger& f : g_fingers)
        if (f.id == id && !f.lifted) return &f;
    return nullptr;
}

// The game's pixel under a window place, or false outside the picture.
bool in_picture(const Frame& fr, float x, float y, int& gx, int& gy) {
    const float fx = (x - fr.px) / fr.scale, fy = (y - fr.py) / fr.scale;
    if (fx < 0 || fy < 0 || fx >= screen_w || fy >= screen_h) return false;
    gx = int(fx);
    gy = int(fy);
    return true;
}

void point_at(int gx, int gy) {
    int px = 0, py = 0;
    pointer_position(px, py);
    sdl::move_pointer_by(gx - px, gy - py);
}

void finger_down(const Frame& fr, SDL_FingerID id, float x, float y) {
    if (Finger* old = live_finger(id)) {  // a down without its up: the old one is let go
        let_go(*old);
        old->lifted = true;
    }
    Finger f;
    f.id = id;
    f.x = x;
    f.y = y;
    if (g_screen == TouchScreen::title) {
        f.control = int(Control::escape);  // the whole window is ESC
    } else {
        f.control = control_at(layout(g_screen, fr), x, y);
        int gx = 0, gy = 0;
        if (f.control < 0 && (g_screen == TouchScreen::menu || g_screen == TouchScreen::play) &&
            in_picture(fr, x, y, gx, gy)) {
            f.picture = true;
            point_at(gx, gy);  // the press follows in the next tick
        }
    }
    hold(f.control, true);
    g_fingers.push_back(f);
}

void finger_motion(const Frame& fr, SDL_FingerID id, float x, float y) {
    Finger* f = live_finger(id);
    if (!f) return;
    const float dy = y - f->y;
    f->x = x;
    f->y = y;
    if (f->picture) {
        int gx = 0, gy = 0;
        if (g_screen == TouchScreen::play) {
            // In play the pointer aims by its steps, as a mouse's do, in
            // whole game pixels (the rest waits for the next motion).
            f->slide += dy / fr.scale;
            const int step = int(f->slide);
            if (step != 0) sdl::move_pointer_by(0, step);
            f->slide -= float(step);
        } else if (in_picture(fr, x, y, gx, gy)) {
            point_at(gx, gy);
        }
        return;
    }
    if (f->control == int(Control::fire)) {
        // Sliding on fire aims: a step of the aim each twentieth of the
        // unit, the whole way from up to down in one and a half.
        const float step = std::max(2.0f, unit(fr) / 20.0f);
        f->slide += dy;
        while (std::abs(f->slide) >= step) {
            const int dir = f->slide > 0 ? 1 : -1;
            sdl::move_pointer_by(0, 4 * dir);
            f->slide -= float(dir) * step;
        }
        return;
    }
    // A finger slid from one walking button to the other walks the other way.
    if (f->control == int(Control::walk_left) || f->control == int(Control::walk_right)) {
        const int now = control_at(layout(g_screen, fr), x, y);
        if ((now == int(Control::walk_left) || now == int(Control::walk_right)) && now != f->control) {
            hold(f->control, false);
            f->control = now;
            hold(now, true);
        }
    }
}

void finger_up(SDL_FingerID id) {
    Finger* f = live_finger(id);
    if (!f) return;
    hold(f->control, false);
    f->control = -1;
    if (f->picture && !f->pressed) {
        f->lifted = true;  // pressed in the next tick, let go in the one after
        return;
    }
    if (f->picture) sdl::push_button(0, false);
    f->picture = false;
    f->lifted = true;
}

void forget_lifted() {
    g_fingers.erase(std::remove_if(g_fingers.begin(), g_fingers.end(),
                                   [](const Finger& f) { return f.lifted && !f.picture; }),
                    g_fingers.end());
}

// ---- drawing

struct Painter {
    std::vector<SDL_Vertex> v;
    SDL_Color colour{255, 255, 255, 255};

    void tri(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
        for (SDL_FPoint p : {a, b, c}) v.push_back({p, colour, {0, 0}});
    }
    void quad(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_FPoint d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // A shape's outline, clockwise: a circle, or a square with round corners.
    static std::vector<SDL_FPoint> outline(const Button& b, float grow) {
        std::vector<SDL_FPoint> pts;
        const float pi = 3.14159265f;
        if (b.shape == Shape::round) {
            const int n = 40;
            for (int i = 0; i < n; ++i) {
                const float a = 2 * pi * float(i) / n;
                pts.push_back({b.x + (b.r + grow) * std::cos(a), b.y + (b.r + grow) * std::sin(a)});
            }
            return pts;
        }
        const float corner = 0.3f * b.r + grow, inner = b.r - 0.3f * b.r;
        const SDL_FPoint centres[4] = {{b.x + inner, b.y + inner}, {b.x - inner, b.y + inner},
                                       {b.x - inner, b.y - inner}, {b.x + inner, b.y - inner}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= 8; ++i) {
                const float a = pi / 2 * (float(k) + float(i) / 8);
                pts.push_back({centres[k].x + corner * std::cos(a), centres[k].y + corner * std::sin(a)});
            }
        return pts;
    }
    void fill(const Button& b) {
        const std::vector<SDL_FPoint> p = outline(b, 0);
        for (size_t i = 0; i < p.size(); ++i) tri({b.x, b.y}, p[i], p[(i + 1) % p.size()]);
    }
    void rim(const Button& b, float width) {
        const std::vector<SDL_FPoint> out = outline(b, 0), in = outline(b, -width);
        for (size_t i = 0; i < out.size(); ++i) {
            const size_t j = (i + 1) % out.size();
            quad(out[i], out[j], in[j], in[i]);
        }
    }
    void line(float x0, float y0, float x1, float y1, float w) {
        const float len = std::max(0.001f, std::hypot(x1 - x0, y1 - y0));
        const float nx = -(y1 - y0) / len * w / 2, ny = (x1 - x0) / len * w / 2;
        quad({x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny});
    }
    void rect(float x0, float y0, float x1, float y1) { quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}); }
    void ring(float x, float y, float r, float w) {
        Button b{Control::fire, x, y, r, Shape::round};
        rim(b, w);
    }
    // A triangle pointing along (dx, dy) (one of them zero), its tip r from the centre.
    void arrow(float x, float y, float r, int dx, int dy) {
        const float bx = float(-dx), by = float(-dy), sx = float(dy), sy = float(dx);
        tri({x + float(dx) * r, y + float(dy) * r}, {x + bx * r * 0.6f + sx * r * 0.85f, y + by * r * 0.6f + sy * r * 0.85f},
            {x + bx * r * 0.6f - sx * r * 0.85f, y + by * r * 0.6f - sy * r * 0.85f});
    }
};

SDL_Color with_alpha(int r, int g, int b, float alpha) {
    return SDL_Color{Uint8(r), Uint8(g), Uint8(b), Uint8(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f)};
}

void draw_symbol(Painter& p, const Button& b) {
    const float x = b.x, y = b.y, r = b.r, w = std::max(2.0f, r * 0.16f);
    switch (b.control) {
        case Control::walk_left: p.arrow(x - r * 0.1f, y, r * 0.5f, -1, 0); break;
        case Control::walk_right: p.arrow(x + r * 0.1f, y, r * 0.5f, 1, 0); break;
        case Control::jump:
            p.arrow(x, y - r * 0.12f, r * 0.5f, 0, -1);
            p.rect(x - r * 0.45f, y + r * 0.3f, x + r * 0.45f, y + r * 0.3f + w);
            break;
        case Control::fire:
            p.ring(x, y, r * 0.5f, w);
            p.line(x, y - r * 0.75f, x, y - r * 0.25f, w);
            p.line(x, y + r * 0.25f, x, y + r * 0.75f, w);
            p.line(x - r * 0.75f, y, x - r * 0.25f, y, w);
            p.line(x + r * 0.25f, y, x + r * 0.75f, y, w);
            break;
        case Control::aim_up: p.arrow(x, y - r * 0.05f, r * 0.45f, 0, -1); break;
        case Control::aim_down: p.arrow(x, y + r * 0.05f, r * 0.45f, 0, 1); break;
        case Control::weapon_before:
        case Control::weapon_after: {
            // A gun's outline (barrel, body, grip) and which way the choice goes.
            const float s = Control(b.control) == Control::weapon_after ? 1.0f : -1.0f;
            p.rect(x - r * 0.55f, y - r * 0.22f, x + r * 0.35f, y + r * 0.02f);
            p.rect(x - r * 0.05f, y - r * 0.12f, x + r * 0.65f, y - r * 0.02f);
            p.quad({x - r * 0.5f, y}, {x - r * 0.25f, y}, {x - r * 0.32f, y + r * 0.45f}, {x - r * 0.57f, y + r * 0.45f});
            p.arrow(x + s * r * 0.15f, y + r * 0.38f, r * 0.22f, int(s), 0);
            break;
        }
        case Control::pause:
            p.rect(x - r * 0.35f, y - r * 0.4f, x - r * 0.1f, y + r * 0.4f);
            p.rect(x + r * 0.1f, y - r * 0.4f, x + r * 0.35f, y + r * 0.4f);
            break;
        case Control::carry_on: p.arrow(x + r * 0.1f, y, r * 0.5f, 1, 0); break;
        case Control::escape:
            p.line(x - r * 0.4f, y - r * 0.4f, x + r * 0.4f, y + r * 0.4f, w * 1.3f);
            p.line(x - r * 0.4f, y + r * 0.4f, x + r * 0.4f, y - r * 0.4f, w * 1.3f);
            break;
        case Control::yes:
            p.line(x - r * 0.45f, y, x - r * 0.12f, y + r * 0.35f, w * 1.3f);
            p.line(x - r * 0.18f, y + r * 0.35f, x + r * 0.5f, y - r * 0.4f, w * 1.3f);
            break;
        case Control::settings: {
            // A cog: a ring with eight teeth.
            p.ring(x, y, r * 0.38f, r * 0.16f);
            for (int i = 0; i < 8; ++i) {
                const float a = 3.14159265f / 4 * float(i), c = std::cos(a), sn = std::sin(a);
                p.line(x + c * r * 0.34f, y + sn * r * 0.34f, x + c * r * 0.55f, y + sn * r * 0.55f, r * 0.18f);
            }
            break;
        }
        default: break;
    }
}

}  // namespace

void touch_tick(TouchScreen screen) {
    // A new screen starts with nothing held (a finger left on ESC would
    // answer the prompt it opened) and no tap waiting but the menu's.
    const bool screen_changed = screen != g_screen;
    g_screen = screen;
    for (Finger& f : g_fingers) {
        if (screen_changed || (!shown() && has_controls(screen))) {
            hold(f.control, false);
            f.control = -1;
        }
        if (f.picture && !(screen == TouchScreen::menu || screen == TouchScreen::play)) {
            if (f.pressed) sdl::push_button(0, false);
            f.picture = false;
            f.lifted = true;
        }
    }
    if (g_held[int(Control::aim_up)] > 0) sdl::move_pointer_by(0, -8);
    if (g_held[int(Control::aim_down)] > 0) sdl::move_pointer_by(0, 8);
    // The taps: the tick after the pointer's move, the press; the tick
    // after a press of a finger already up, the release.
    for (Finger& f : g_fingers) {
        if (!f.picture) continue;
        if (!f.pressed) {
            sdl::push_button(0, true);
            f.pressed = true;
        } else if (f.lifted) {
            sdl::push_button(0, false);
            f.picture = false;
        }
    }
    forget_lifted();
}

void set_touch_style(int size, int transparency) {
    g_style.size = std::clamp(size, 20, 400);
    g_style.transparency = std::clamp(transparency, 0, 100);
}

namespace {
int SDLCALL keep_touch_place(void*, SDL_Event* e) {
    if (e->type == SDL_FINGERDOWN || e->type == SDL_FINGERUP || e->type == SDL_FINGERMOTION) {
        const float place[2] = {e->tfinger.x, e->tfinger.y};
        std::memcpy(reinterpret_cast<unsigned char*>(e) + kept_at, place, sizeof place);
    }
    return 1;
}
}  // namespace

void sdl::start_touch() {
    g_fingers.clear();
    std::fill(std::begin(g_held), std::end(g_held), 0);
    g_screen = TouchScreen::title;
    SDL_AddEventWatch(keep_touch_place, nullptr);
}

void sdl::touch_event(const SDL_Event& e) {
    if (e.type == SDL_FINGERDOWN) note_device(Device::touch);
    float place[2];
    std::memcpy(place, reinterpret_cast<const unsigned char*>(&e) + kept_at, sizeof place);
    const Frame fr = frame();
    const float x = place[0] * fr.w, y = place[1] * fr.h;
    switch (e.type) {
        case SDL_FINGERDOWN: finger_down(fr, e.tfinger.fingerId, x, y); break;
        case SDL_FINGERMOTION: finger_motion(fr, e.tfinger.fingerId, x, y); break;
        case SDL_FINGERUP: finger_up(e.tfinger.fingerId); break;
        default: break;
    }
    forget_lifted();
}

void sdl::touch_let_go() {
    for (Finger& f : g_fingers) {
        let_go(f);
        f.lifted = true;
    }
    forget_lifted();
}

void sdl::draw_touch_controls(SDL_Renderer* r) {
    if (!shown()) return;
    const Frame fr = frame();
    const std::vector<Button> buttons = layout(g_screen, fr);
    if (buttons.empty()) return;
    // Drawn in the window's own pixels, the bars included, then the
    // picture's scaling is put back.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const float a = float(100 - g_style.transparency) / 100.0f;
    Painter p;
    for (const Button& b : buttons) {
        const bool held = g_held[int(b.control)] > 0;
        int fr_r = 20, fr_g = 24, fr_b = 14;  // the menu's dark olive
        if (b.control == Control::fire) fr_r = 120, fr_g = 24, fr_b = 14;
        if (b.control == Control::yes) fr_r = 24, fr_g = 100, fr_b = 24;
        p.colour = held ? with_alpha(230, 220, 176, a * 0.7f) : with_alpha(fr_r, fr_g, fr_b, a * 0.55f);
        p.fill(b);
        p.colour = with_alpha(230, 220, 176, a);  // khaki, as the menu's text
        p.rim(b, std::max(2.0f, b.r * 0.08f));
        p.colour = held ? with_alpha(20, 24, 14, a) : with_alpha(242, 236, 210, a);
        draw_symbol(p, b);
    }
    SDL_RenderGeometry(r, nullptr, p.v.data(), int(p.v.size()), nullptr, 0);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderSetLogicalSize(r, lw, lh);
}

// ---- probes

bool touch_controls_shown() { return shown(); }

bool touch_control_place(TouchControl c, float& x, float& y) {
    const Frame fr = frame();
    for (const Button& b : layout(g_screen, fr))
        if (b.control == c) {
            x = b.x / fr.w;
            y = b.y / fr.h;
            return true;
        }
    return false;
}

}  // namespace plat
