// The touch screen: fingers on the window become the game's own keys,
// buttons and pointer moves, as a pad's buttons do, so a recording holds
// nothing new. On-screen controls are drawn over the scaled picture in the
// window (in the bars beside it where there is room), never into the game's
// 1024 x 768 frame; they show while touch is the device in use (input.h's
// last_device) and on the screens that take them.
#pragma once

namespace plat {

// What the screen shown takes by touch.
//   title:  a tap anywhere is ESC;
//   menu:   a tap in the picture points there and clicks (the menu, the
//           settings screen); no controls;
//   play:   walk, jump, fire (sliding the finger up and down on it aims),
//           aim, the weapon before and after, pause, ESC; a tap in the
//           picture points and fires, as a click does;
//   pause:  carry on (P), the settings (F2);
//   prompt: yes (A), no (ESC).
enum class TouchScreen { title, menu, play, pause, prompt };

// The controls, for the tests' probes (probes.h).
enum class TouchControl {
    walk_left, walk_right, jump, fire, aim_up, aim_down, weapon_before, weapon_after,
    pause, escape, yes, settings, carry_on, count
};

// Once per tick in a window, before the window's events are read: the
// screen shown now. Held aiming controls move the pointer by a step; a tap
// in the picture, whose pointer move came in the tick before, presses now
// and lets go in the tick after, so the screen has seen where it points.
void touch_tick(TouchScreen screen);

// The controls' size in per cent of the usual and how much of the picture
// shows through them, in per cent (the settings' touch_size and
// touch_transparency).
void set_touch_style(int size, int transparency);

}  // namespace plat
