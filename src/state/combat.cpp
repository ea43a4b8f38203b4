// Shots, rockets, explosions, hit tests, the HUD and the pickups. Only the
// entry points exist so far: each is called at its place in the tick and
// does nothing yet.
#include "state/combat.h"

#include "state/data.h"

void update_shots() {}
void draw_impacts() {}
void draw_rocket() {}
void draw_explosion() {}
bool shot_hit_test(int, int) { return false; }
bool touches_soldier(int, int) { return false; }
void draw_hit_splash(int, int, int) {}
void draw_ammo_hud() {}
void update_ammo_pickups() {}
void update_weapon_pickups() {}
