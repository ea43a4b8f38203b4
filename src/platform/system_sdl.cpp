// The window, the event pump, text rendering and the presentation of the
// back surface. Everything SDL-specific that is not a list or a sound.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "display.h"
#include "error.h"
#include "filenames.h"
#include "input.h"
#include "journal.h"
#include "pictures.h"
#include "sound.h"
#include "system.h"
#include "main_loop.h"

namespace plat {

std::unique_ptr<Picture> picture_from_surface(SDL_Surface* s, const std::string& name, bool transparent,
                                              uint32_t key);

namespace {
Options g_opt;
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
SDL_GameController* g_pad = nullptr;
SDL_Joystick* g_virtual_pad = nullptr;
bool g_audio = false;
bool g_closed = false;
bool g_fullscreen = false;
uint64_t g_flips = 0;
Pixels g_front;  // the last flipped frame, kept for screenshots
bool g_capture = false;

std::map<int, TTF_Font*> g_fonts;  // key: font number * 1000 + size
using TextKey = std::tuple<int, int, uint32_t, std::string>;
std::map<TextKey, std::unique_ptr<Picture>> g_text_cache;

const char* font_file(const std::string& name) {
    // "Arial Black" for captions and the status line, "ms sans serif" for the
    // loading text; free fonts stand in for both.
    return name == "Arial Black" ? "data/fonts/Roboto-Black.ttf" : "data/fonts/DejaVuSans.ttf";
}

TTF_Font* font(const std::string& name, int size) {
    int num = name == "Arial Black" ? 0 : 1;
    int key = num * 1000 + size;
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    std::string path = resolve(font_file(name));
    TTF_Font* f = TTF_OpenFontDPI(path.c_str(), size, 96, 96);
    if (!f) throw Error("cannot open the font " + path);
    g_fonts[key] = f;
    return f;
}

// The physical key (input.h's codes), or -1 for a key without a name.
int physical_from_sdl(const SDL_Keysym& key) {
    // W, A, S and D walk and jump, so they are read by position: the same
    // four keys work on AZERTY, QWERTZ and Dvorak. Every other key by its name.
    switch (key.scancode) {
        case SDL_SCANCODE_W: return vk_letter('w');
        case SDL_SCANCODE_A: return vk_letter('a');
        case SDL_SCANCODE_S: return vk_letter('s');
        case SDL_SCANCODE_D: return vk_letter('d');
        default: break;
    }
    const SDL_Keycode k = key.sym;
    if (k >= SDLK_a && k <= SDLK_z) return vk_letter(char('a' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return vk_digit(k - SDLK_0);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return key_from_name("kp" + std::to_string(1 + (k - SDLK_KP_1)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return key_from_name("f" + std::to_string(1 + (k - SDLK_F1)));
    static const std::pair<SDL_Keycode, const char*> others[] = {
        {SDLK_ESCAPE, "esc"}, {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_SPACE, "space"},
        {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"}, {SDLK_UP, "up"}, {SDLK_DOWN, "down"},
        {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_PAGEUP, "pageup"}, {SDLK_PAGEDOWN, "pagedown"},
        {SDLK_END, "end"}, {SDLK_HOME, "home"}, {SDLK_INSERT, "insert"}, {SDLK_DELETE, "delete"},
        {SDLK_KP_0, "kp0"}, {SDLK_LSHIFT, "lshift"}, {SDLK_RSHIFT, "rshift"}, {SDLK_LCTRL, "lctrl"},
        {SDLK_RCTRL, "rctrl"}, {SDLK_LALT, "lalt"}, {SDLK_RALT, "ralt"}, {SDLK_SEMICOLON, "semicolon"},
        {SDLK_EQUALS, "equals"}, {SDLK_COMMA, "comma"}, {SDLK_MINUS, "minus"}, {SDLK_PERIOD, "period"},
        {SDLK_SLASH, "slash"}, {SDLK_BACKQUOTE, "backquote"}, {SDLK_LEFTBRACKET, "leftbracket"},
        {SDLK_BACKSLASH, "backslash"}, {SDLK_RIGHTBRACKET, "rightbracket"}, {SDLK_QUOTE, "quote"},
    };
    for (const auto& [sym, name] : others)
        if (k == sym) return key_from_name(name);
    return -1;
}

// The SDL key for a physical key: the inverse of physical_from_sdl, letters
// at their US places (so W, A, S, D are read back by position).
SDL_Keysym sdl_from_physical(int code) {
    SDL_Keysym ks{};
    SDL_Keycode k = SDLK_UNKNOWN;
    if (code >= vk_letter('a') && code <= vk_letter('z')) {
        k = SDLK_a + (code - vk_letter('a'));
        ks.scancode = SDL_Scancode(SDL_SCANCODE_A + (code - vk_letter('a')));
        ks.sym = k;
        return ks;
    }
    // Every key of the keyboard, tried against the table.
    for (int sc = SDL_SCANCODE_A; sc < SDL_NUM_SCANCODES; ++sc) {
        SDL_Keysym probe{SDL_Scancode(sc), SDL_GetKeyFromScancode(SDL_Scancode(sc)), 0, 0};
        if (probe.sym != SDLK_UNKNOWN && physical_from_sdl(probe) == code) return probe;
    }
    ks.sym = k;
    return ks;
}

// Marks a key event put into the queue by a script: it names the game's key
// itself, so no binding applies to it.
constexpr Uint32 scripted_key = 0x56595344;
}  // namespace

// Whether the renderer's OpenGL draws on the processor (Mesa's llvmpipe and
// its kin, as on a machine without a graphics card, or under Xvfb). The game
// draws every pixel itself and only presents the finished frame, so such a
// renderer adds a second software pipeline for nothing.
bool opengl_on_processor(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned GL_RENDERER_NAME = 0x1F01;
    const unsigned char* name = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
    if (!name) return false;
    const std::string n = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR", "lavapipe"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
}

// Whether there may be a graphics card to draw with. On Linux, Mesa draws on
// the processor when no render device exists (a server, a container, Xvfb),
// and finding out by opening OpenGL would load the whole software pipeline
// (some 60 MB) only to drop it again.
bool card_may_draw() {
    const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0) return false;
#ifdef __linux__
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("render", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// The renderer: the graphics card's, with vsync when the display refreshes
// at 60 Hz or more (a present then waits at most 16.7 ms, inside the 20 ms
// tick); SDL's software renderer when asked for, or when the card's
// renderer turns out to draw on the processor. A renderer named in
// SDL_RENDER_DRIVER is taken as it is.
SDL_Renderer* create_renderer(bool software) {
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    SDL_Renderer* r = nullptr;
    if (named || (!software && card_may_draw())) {
        SDL_DisplayMode mode{};
        const bool vsync = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(g_window)), &mode) == 0 &&
                           mode.refresh_rate >= 60;
        r = SDL_CreateRenderer(g_window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (r && !named && opengl_on_processor(r)) {
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
    }
    if (!r) r = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    return r;
}

bool audio_active() { return g_audio; }
bool headless() { return g_opt.headless; }

// Says which display could not be opened, or that none is named.
static std::string no_display_message() {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::string what;
    if (x && *x) what = std::string("cannot open the display DISPLAY=") + x;
    if (wayland && *wayland)
        what += (what.empty() ? "cannot open the display " : " nor ") + std::string("WAYLAND_DISPLAY=") + wayland;
    if (what.empty()) what = "no display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    else what += " (is its server running, and may this user use it?)";
    return what + "; run with --headless for a run without window";
}

void init(const Options& o) {
    g_opt = o;
    // Audio starts on its own below: a broken or missing sound driver must
    // not keep the game from starting.
    // The window's class (X11's WM_CLASS, Wayland's app id) is the desktop
    // file's StartupWMClass, so docks tie the window to its launcher whatever
    // the program file is called. SDL reads it from the environment when the
    // video starts; a value the user set wins.
#ifdef VYSADEK_APP_ID
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", VYSADEK_APP_ID, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", VYSADEK_APP_ID, 0);
#endif
    Uint32 sub = o.headless ? 0 : SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
    if (SDL_Init(sub) != 0) throw Error(std::string("cannot start SDL: ") + SDL_GetError());
    if (!o.headless) {
        // Without a display SDL may settle for a back end that shows nothing;
        // only take one of those when it was asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
            !(asked && !SDL_strcasecmp(asked, driver)))
            throw Error(no_display_message());
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        throw Error(std::string("cannot start PNG decoding: ") + IMG_GetError());
    if (TTF_Init() != 0) throw Error(std::string("cannot start font rendering: ") + TTF_GetError());
    g_fullscreen = !o.windowed;
    // A new window is taken to have the focus until it says otherwise.
    hold_sounds(false);
    hold_sounds_for_focus(false);
    if (o.headless) return;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The software renderer draws into the window's own surface; without
    // this SDL would hand that surface to the graphics card as a texture,
    // which is what the software renderer is chosen to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The picture keeps its aspect in any window size, with bars (the
    // renderer's logical size).
    Uint32 flags = SDL_WINDOW_RESIZABLE | (g_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    g_window = SDL_CreateWindow("Výsadek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_w,
                                screen_h, flags);
    if (!g_window) throw Error(std::string("cannot open the window: ") + SDL_GetError());
    if (SDL_Surface* icon = IMG_Load(resolve("data/vysadek.png").c_str())) {
        SDL_SetWindowIcon(g_window, icon);  // the game plays on without it
        SDL_FreeSurface(icon);
    }
    g_renderer = create_renderer(o.software);
    if (!g_renderer) throw Error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RenderSetLogicalSize(g_renderer, screen_w, screen_h);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  screen_w, screen_h);
    if (!g_texture) throw Error(std::string("cannot create the screen texture: ") + SDL_GetError());

    start_audio();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && (g_pad = SDL_GameControllerOpen(i))) break;
}

void start_audio() {
    if (g_audio) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "vysadek: no sound (%s); the game runs silently\n", SDL_GetError());
    } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        g_audio = true;
        // The decoders are readied here, once, on this thread: the mixer
        // readies one the first time a file needs it, changing its shared
        // tables, and the sounds (Ogg Vorbis) are decoded on worker threads
        // while the music (MP3) loads here.
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        Mix_AllocateChannels(32);
    } else {
        std::fprintf(stderr, "vysadek: no sound (%s); the game runs silently\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void finish_wave_conversions();

void stop_audio() {
    if (!g_audio) return;
    finish_wave_conversions();
    // The lists free their chunks when they go, after this; freeing a chunk
    // needs no open mixer.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audio = false;
}

void shutdown() {
    stop_unpacking_pictures();
    for (auto& f : g_fonts) TTF_CloseFont(f.second);
    g_fonts.clear();
    g_text_cache.clear();
    stop_audio();
    // Everything is let go, so a later init (a test starting the game again)
    // starts afresh.
    if (g_pad) SDL_GameControllerClose(g_pad);
    if (g_virtual_pad) SDL_JoystickClose(g_virtual_pad);
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_pad = nullptr;
    g_virtual_pad = nullptr;
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
    g_closed = false;
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

void hide_pointer() {
    if (!g_window) return;
    // A page gets the mouse's steps only while the browser lends it the
    // pointer (see pointer_moves_by_steps); until then the system pointer
    // is only hidden over the game.
    if (pointer_moves_by_steps()) SDL_SetRelativeMouseMode(SDL_TRUE);
    else SDL_ShowCursor(SDL_DISABLE);
}

namespace {

// The game pad: the left stick and the cross walk and jump as the arrow keys
// do; A jumps and X or the right trigger fire (the right and left mouse
// buttons); the shoulders change the weapon (the wheel); Start pauses (P),
// Back is ESC, Y answers yes in the quit prompt (the A key). The right stick
// aims (and moves the pointer in the menu, with the left stick), see
// pad_pointer_motion.
Directions g_pad_dirs;
bool g_pad_trigger = false;

void push_key(int vk, bool down) {
    InputEvent k;
    k.kind = InputEvent::Key;
    k.vk = vk;
    k.down = down;
    push_mouse_event(k);
}

void push_button(int button, bool down) {
    InputEvent m;
    m.kind = down ? InputEvent::Press : InputEvent::Release;
    m.button = button;
    pointer_position(m.x, m.y);
    push_mouse_event(m);
}

void pad_directions() {
    Directions d;
    if (g_pad) {
        // A dead zone of five per cent of the axis.
        const int dead = 32767 / 20;
        int x = SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX);
        int y = SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY);
        d.left = x < -dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        d.right = x > dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        d.up = y < -dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        d.down = y > dead || SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    const std::pair<bool Directions::*, int> arrows[] = {
        {&Directions::left, VK_LEFT}, {&Directions::right, VK_RIGHT}, {&Directions::up, VK_UP},
        {&Directions::down, VK_DOWN}};
    for (const auto& [flag, vk] : arrows)
        if (d.*flag != g_pad_dirs.*flag) push_key(vk, d.*flag);
    g_pad_dirs = d;
}

void pad_trigger() {
    int t = g_pad ? SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) : 0;
    // Pressed past half way, released below a quarter.
    bool held = g_pad_trigger ? t > 32767 / 4 : t > 32767 / 2;
    if (held != g_pad_trigger) push_button(0, held);
    g_pad_trigger = held;
}

void pad_button(Uint8 b, bool down) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: push_button(1, down); break;
        case SDL_CONTROLLER_BUTTON_X: push_button(0, down); break;
        case SDL_CONTROLLER_BUTTON_Y: push_key(vk_letter('a'), down); break;
        case SDL_CONTROLLER_BUTTON_START: push_key(vk_letter('p'), down); break;
        case SDL_CONTROLLER_BUTTON_B: push_key(VK_F2, down); break;
        case SDL_CONTROLLER_BUTTON_BACK: push_key(VK_ESCAPE, down); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            if (down) {
                InputEvent w;
                w.kind = InputEvent::Wheel;
                w.wheel = b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER ? 1 : -1;
                pointer_position(w.x, w.y);
                push_mouse_event(w);
            }
            break;
        default: pad_directions(); break;  // the cross
    }
}

// A stick's deflection as pointer pixels per tick, up to 14, with a dead zone
// of a quarter (sticks rest a little off centre).
int stick_pixels(int v) {
    const int dead = 32767 / 4;
    if (v > -dead && v < dead) return 0;
    const int sign = v < 0 ? -1 : 1;
    return sign * std::min(14, 1 + (std::abs(v) - dead) * 13 / (32767 - dead));
}

void move_pointer_by(int dx, int dy) {
    int x, y;
    pointer_position(x, y);
    x = std::clamp(x + dx, 0, screen_w - 1);
    y = std::clamp(y + dy, 0, screen_h - 1);
    set_pointer_position(x, y);
    InputEvent m;
    m.kind = InputEvent::Move;
    m.x = x;
    m.y = y;
    push_mouse_event(m);
}

}  // namespace

void pad_pointer_motion(bool menu) {
    if (!g_pad) return;
    int dx = 0, dy = stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_RIGHTY));
    if (menu) {
        dx = stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_RIGHTX)) +
             stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX));
        dy += stick_pixels(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY));
    }
    if (dx != 0 || dy != 0) move_pointer_by(dx, dy);
}


bool attach_virtual_pad() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return false;
    g_virtual_pad = SDL_JoystickOpen(index);
    if (!g_virtual_pad) return false;
    // A trigger's axis rests at its lowest value.
    SDL_JoystickSetVirtualAxis(g_virtual_pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(g_virtual_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return true;
}

void set_virtual_pad_button(int button, bool down) {
    if (g_virtual_pad) SDL_JoystickSetVirtualButton(g_virtual_pad, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void set_virtual_pad_axis(int axis, int value) {
    if (g_virtual_pad) SDL_JoystickSetVirtualAxis(g_virtual_pad, axis, Sint16(std::clamp(value, -32768, 32767)));
}

void inject_events(const std::vector<InputEvent>& events) {
    int px, py;
    pointer_position(px, py);
    for (const InputEvent& m : events) {
        SDL_Event e{};
        switch (m.kind) {
            case InputEvent::Key:
                e.type = m.down ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.state = m.down ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym = sdl_from_physical(m.vk);
                e.key.keysym.unused = scripted_key;
                break;
            case InputEvent::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.x = m.x;
                e.motion.y = m.y;
                e.motion.xrel = m.x - px;
                e.motion.yrel = m.y - py;
                px = m.x;
                py = m.y;
                break;
            case InputEvent::Press:
            case InputEvent::Release:
                e.type = m.kind == InputEvent::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = m.button == 0 ? SDL_BUTTON_LEFT : m.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
                break;
            case InputEvent::Wheel:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.y = m.wheel;
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                break;
            case InputEvent::FocusLost:
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                e.window.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
                break;
        }
        if (SDL_PushEvent(&e) < 0) throw Error(std::string("cannot queue an input event: ") + SDL_GetError());
    }
}

bool pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: g_closed = true; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                    g_fullscreen = !g_fullscreen;
                    SDL_SetWindowFullscreen(g_window, g_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    break;
                }
                if (down && e.key.repeat) break;
                const int physical = physical_from_sdl(e.key.keysym);
                if (physical < 0) break;
                // A key taken for a binding: one the game names goes on as
                // itself (the menus read keys by name) and is taken where the
                // game gets it, so a recording holds it; any other is taken here.
                if (down && capturing_key() && !game_key(physical)) {
                    key_captured(physical);
                    break;
                }
                const int vk = e.key.keysym.unused == scripted_key ? (game_key(physical) ? physical : -1)
                                                                   : game_key_for(physical, down);
                if (vk >= 0) push_key(vk, down);
                break;
            }
            case SDL_MOUSEMOTION: {
                // The pointer is a virtual one driven by relative motion, so the
                // game can move it and keep it off the edges on any desktop.
                // In a page whose pointer is not locked it follows the mouse.
                if (pointer_moves_by_steps()) {
                    move_pointer_by(e.motion.xrel, e.motion.yrel);
                } else {
                    int x, y;
                    pointer_position(x, y);
                    move_pointer_by(e.motion.x - x, e.motion.y - y);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MouseEvent m;
                m.kind = e.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::Press : MouseEvent::Release;
                pointer_position(m.x, m.y);
                m.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                push_mouse_event(m);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (dy == 0) break;
                MouseEvent m;
                m.kind = MouseEvent::Wheel;
                m.wheel = dy > 0 ? 1 : -1;
                pointer_position(m.x, m.y);
                push_mouse_event(m);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) hold_sounds_for_focus(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    hold_sounds_for_focus(true);
                    // Keys held when the focus goes would never see their release.
                    for (int vk = 0; vk < 256; ++vk)
                        if (key_held(vk)) push_key(vk, false);
                    InputEvent f;
                    f.kind = InputEvent::FocusLost;
                    push_mouse_event(f);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (g_pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad)) == e.cbutton.which)
                    pad_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (g_pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad)) == e.caxis.which) {
                    if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) pad_trigger();
                    else pad_directions();
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (!g_pad) g_pad = SDL_GameControllerOpen(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (g_pad && SDL_GameControllerGetJoystick(g_pad) &&
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(g_pad);
                    g_pad = nullptr;
                    pad_directions();  // a pad pulled out lets go of its arrows
                    pad_trigger();
                }
                break;
            default: break;
        }
    }
    return !g_closed;
}

void inject_physical_key(int code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym = sdl_from_physical(code);
    e.key.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    if (SDL_PushEvent(&e) < 0) throw Error(std::string("cannot queue an input event: ") + SDL_GetError());
}

void set_fullscreen(bool on) {
    g_fullscreen = on;
    if (g_window) SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool fullscreen() { return g_fullscreen; }

void close_window() { g_closed = true; }
bool window_closed() { return g_closed; }
void forget_close() { g_closed = false; }

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(native_path(folder), ec))
        if (f.is_regular_file(ec)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
uint64_t milliseconds() { return SDL_GetTicks64(); }
void sleep_until(uint64_t ms) {
    uint64_t now = SDL_GetTicks64();
    if (ms > now) SDL_Delay(Uint32(ms - now));
}

std::string desktop_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        std::string first = list[0].language ? list[0].language : "";
        SDL_free(list);
        return first;
    }
#endif
    return "";
}

void show_error(const std::string& message) {
    std::fprintf(stderr, "vysadek: %s\n", message.c_str());
    if (!g_opt.headless && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Výsadek", message.c_str(), g_window);
}

// ---- display

bool display_can_draw() {
    if (!g_window) return true;
    return (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) == 0;
}

void set_capture(bool on) { g_capture = on; }

void display_flip() {
    ++g_flips;
    journal().add("[\"flip\"]");
    Surface& s = back_surface();
    if (g_capture) g_front = s.px;
    if (!g_renderer) return;
    SDL_UpdateTexture(g_texture, nullptr, s.px.data(), screen_w * 4);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
    frame_shown();
}

uint64_t flip_count() { return g_flips; }

void save_screenshot(const std::string& path) {
    Pixels& px = g_front.empty() ? back_surface().px : g_front;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), screen_w, screen_h, 32, screen_w * 4,
                                                        SDL_PIXELFORMAT_RGB888);
    // Packed in memory first (a PNG is never much larger than the raw
    // pixels), then written, so a full disk is noticed.
    std::vector<uint8_t> png(size_t(screen_w) * screen_h * 4 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(png.data(), int(png.size()));
    bool packed = s && rw && IMG_SavePNG_RW(s, rw, 0) == 0;
    size_t size = packed ? size_t(SDL_RWtell(rw)) : 0;
    if (rw) SDL_RWclose(rw);
    if (s) SDL_FreeSurface(s);
    std::FILE* f = packed ? open_file(path, "wb") : nullptr;
    bool written = f && std::fwrite(png.data(), 1, size, f) == size;
    if (f && std::fclose(f) != 0) written = false;
    if (!written) throw Error("cannot write the screenshot " + path);
}

void Canvas::text_out(int x, int y, const std::string& utf8) {
    if (journal().enabled)
        journal().add("[\"text\"," + json_string(utf8) + "," + std::to_string(x) + "," + std::to_string(y) + "]");
    if (utf8.empty()) return;
    int num = font_name == "Arial Black" ? 0 : 1;
    TextKey key{num, font_size, font_color, utf8};
    auto it = g_text_cache.find(key);
    if (it == g_text_cache.end()) {
        if (g_text_cache.size() > 512) g_text_cache.clear();
        SDL_Color c{Uint8(font_color >> 16), Uint8(font_color >> 8), Uint8(font_color), 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font(font_name, font_size), utf8.c_str(), c);
        if (!s) throw Error(std::string("cannot render text: ") + TTF_GetError());
        // The key lies outside the colour range, so no text pixel is keyed out.
        auto pic = picture_from_surface(s, "text", true, 0x1000000);
        if (!pic) throw Error("cannot convert text");
        it = g_text_cache.emplace(key, std::move(pic)).first;
    }
    blit(*it->second, x, y);
}

}  // namespace plat

namespace plat {
std::string executable_dir() {
    char* p = SDL_GetBasePath();
    if (!p) return "";
    std::string s = p;
    SDL_free(p);
    return s;
}
}  // namespace plat
