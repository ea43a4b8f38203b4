// The window: SDL's start and end, the window and its renderer, sound's
// start, the presentation of the back surface, screenshots, full screen, the
// clock, the desktop's locale and error messages. The event pump, the game
// pad and the text live beside it (events_sdl.cpp, pad_sdl.cpp,
// text_sdl.cpp), sharing what window_sdl.h names.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display.h"
#include "error.h"
#include "filenames.h"
#include "input.h"
#include "journal.h"
#include "main_loop.h"
#include "pictures.h"
#include "probes.h"
#include "sound.h"
#include "system.h"
#include "window_sdl.h"

namespace plat {

Options sdl::options;
SDL_Window* sdl::window = nullptr;
bool sdl::closed = false;
bool sdl::fullscreen = false;
bool sdl::vsync = false;

namespace {
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
bool g_audio = false;
uint64_t g_flips = 0;
Pixels g_front;  // the last flipped frame, kept for screenshots
bool g_capture = false;
bool g_whole_scaling = false, g_sharp = false;
// --frame-times: SDL's performance counter at each present, and the moment shown
std::vector<std::pair<uint64_t, double>> g_presented;

// Writes --frame-times' file: microseconds since the first present, and the
// moment of the game shown.
void write_frame_times() {
    if (sdl::options.frame_times.empty() || g_presented.empty()) return;
    std::FILE* f = open_file(sdl::options.frame_times, "wb");
    const double per_us = double(SDL_GetPerformanceFrequency()) / 1e6;
    bool ok = f != nullptr;
    for (const auto& [t, moment] : g_presented)
        ok = ok && std::fprintf(f, "%.0f %.3f\n", double(t - g_presented.front().first) / per_us, moment) > 0;
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "vysadek: cannot write %s\n", sdl::options.frame_times.c_str());
    g_presented.clear();
}

void apply_scaling() {
    if (!g_renderer || !g_texture) return;
    SDL_RenderSetIntegerScale(g_renderer, g_whole_scaling ? SDL_TRUE : SDL_FALSE);
    SDL_SetTextureScaleMode(g_texture, g_sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}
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
    if (file_kind("/dev/nvidia0") != FileKind::Missing) return true;
    for (const std::string& name : folder_entries("/dev/dri"))
        if (name.rfind("render", 0) == 0) return true;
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
        const bool vsync = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(sdl::window)), &mode) == 0 &&
                           mode.refresh_rate >= 60;
        r = SDL_CreateRenderer(sdl::window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (r && !named && opengl_on_processor(r)) {
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
    }
    if (!r) r = SDL_CreateRenderer(sdl::window, -1, SDL_RENDERER_SOFTWARE);
    return r;
}

SDL_Renderer* sdl::renderer() { return g_renderer; }

bool audio_active() { return g_audio; }
bool headless() { return sdl::options.headless; }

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
    sdl::options = o;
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
    sdl::fullscreen = !o.windowed;
    // A new window is taken to have the focus until it says otherwise.
    hold_sounds(false);
    hold_sounds_for_focus(false);
    if (o.headless) return;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A touch is the touch controls' or a tap where it lands, never also a
    // click where the mouse's pointer was.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The software renderer draws into the window's own surface; without
    // this SDL would hand that surface to the graphics card as a texture,
    // which is what the software renderer is chosen to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The picture keeps its aspect in any window size, with bars (the
    // renderer's logical size).
    Uint32 flags = SDL_WINDOW_RESIZABLE | (sdl::fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    sdl::window = SDL_CreateWindow("Výsadek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_w,
                                screen_h, flags);
    if (!sdl::window) throw Error(std::string("cannot open the window: ") + SDL_GetError());
    if (SDL_Surface* icon = IMG_Load(resolve("data/vysadek.png").c_str())) {
        SDL_SetWindowIcon(sdl::window, icon);  // the game plays on without it
        SDL_FreeSurface(icon);
    }
    sdl::start_touch();
    g_renderer = create_renderer(o.software);
    if (!g_renderer) throw Error(std::string("cannot draw in the window: ") + SDL_GetError());
    // SDL's software renderer says it waits for the refresh, and does not.
    SDL_RendererInfo info;
    sdl::vsync = SDL_GetRendererInfo(g_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                 (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    SDL_RenderSetLogicalSize(g_renderer, screen_w, screen_h);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  screen_w, screen_h);
    if (!g_texture) throw Error(std::string("cannot create the screen texture: ") + SDL_GetError());
    apply_scaling();

    start_audio();
    sdl::open_first_pad();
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
    write_frame_times();
    sdl::close_fonts();
    stop_audio();
    // Everything is let go, so a later init (a test starting the game again)
    // starts afresh.
    sdl::close_pads();
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (sdl::window) SDL_DestroyWindow(sdl::window);
    g_texture = nullptr;
    g_renderer = nullptr;
    sdl::window = nullptr;
    sdl::closed = false;
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

void hide_pointer() {
    if (!sdl::window) return;
    // A page gets the mouse's steps only while the browser lends it the
    // pointer (see pointer_moves_by_steps); until then the system pointer
    // is only hidden over the game.
    if (pointer_moves_by_steps()) SDL_SetRelativeMouseMode(SDL_TRUE);
    else SDL_ShowCursor(SDL_DISABLE);
}
void sdl::steer_pointer_by_steps(bool on) {
    if (!window) return;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(SDL_DISABLE);
    if (on || !g_renderer) return;
    int x = 0, y = 0;
    pointer_position(x, y);
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(g_renderer, float(x), float(y), &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

void set_scaling(bool whole, bool sharp) {
    g_whole_scaling = whole;
    g_sharp = sharp;
    apply_scaling();
}

void set_fullscreen(bool on) {
    sdl::fullscreen = on;
    if (sdl::window) SDL_SetWindowFullscreen(sdl::window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool fullscreen() { return sdl::fullscreen; }

void close_window() { sdl::closed = true; }
bool window_closed() { return sdl::closed; }
void forget_close() { sdl::closed = false; }

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries(folder))
        if (file_kind(folder + "/" + name) == FileKind::File) names.push_back(name);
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
    if (sdl::options.headless || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    // No box where nobody could see one (the dummy and offscreen drivers of
    // tests and automation): SDL's X11 back end would still show it, from a
    // child it forks while the game's threads run, and a child forked while
    // one of them held the sanitizer's allocator lock waited for it forever.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Výsadek", message.c_str(), sdl::window);
}

// ---- display

bool display_can_draw() {
    if (!sdl::window) return true;
    return (SDL_GetWindowFlags(sdl::window) & SDL_WINDOW_MINIMIZED) == 0;
}

void set_capture(bool on) { g_capture = on; }

void display_flip() {
    ++g_flips;
    journal().add("[\"flip\"]");
    Surface& s = back_surface();
    if (g_capture) g_front = s.px;
    if (!g_renderer) return;
    if (sdl::smooth_flip()) return;  // the window's loop presents
    sdl::present(s.px.data(), double(g_flips));
}

void sdl::present(const uint32_t* px, double moment) {
    SDL_UpdateTexture(g_texture, nullptr, px, screen_w * 4);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    sdl::draw_touch_controls(g_renderer);
    sdl::wait_for_refresh();
    SDL_RenderPresent(g_renderer);
    sdl::presented();
    if (!sdl::options.frame_times.empty()) g_presented.emplace_back(SDL_GetPerformanceCounter(), moment);
    frame_shown();
}

uint64_t flip_count() { return g_flips; }

void resize_window(int w, int h) {
    if (sdl::window) SDL_SetWindowSize(sdl::window, w, h);
}

std::vector<uint32_t> window_picture(int& w, int& h) {
    w = h = 0;
    if (!g_renderer || SDL_GetRendererOutputSize(g_renderer, &w, &h) != 0) return {};
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(g_renderer, &lw, &lh);
    SDL_RenderSetLogicalSize(g_renderer, 0, 0);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(g_renderer, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), w * 4) != 0) px.clear();
    SDL_RenderSetLogicalSize(g_renderer, lw, lh);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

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

std::string executable_dir() {
    char* p = SDL_GetBasePath();
    if (!p) return "";
    std::string s = p;
    SDL_free(p);
    return s;
}

}  // namespace plat
