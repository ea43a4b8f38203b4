// Shots, rockets, explosions, hit tests, the HUD and the pickups.
#pragma once

void update_shots();
// True when the terrain pixel at (x, y), truncated towards zero, is solid.
bool shot_hits_terrain(double x, double y);
void draw_impacts();
void draw_rocket();
void draw_explosion();
bool shot_hit_test(int x, int y);
bool touches_soldier(int x, int y);
void draw_hit_splash(int x, int y, int frame);
void draw_ammo_hud();
void update_ammo_pickups();
void update_weapon_pickups();
