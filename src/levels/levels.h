// Level loading, progress, terrain and the per-level creatures and set pieces.
#pragma once

// The loaders: enter a level (another number than `level`) or restart it.
void load_level_1();
void load_level_2();
void load_level_3();
void load_level_4();
void load_level_5();
void load_level_6();
// Calls the loader of level n (1..6).
void call_loader(int n);
// The current level's pictures queued for unpacking, then the next level's
// lists read ahead with their first view: a level's end loads the next one
// in the middle of a tick, which then draws it. Behind the loading card.
void unpack_level_pictures();
// Unpacks, or waits for, what the level shows as it begins: a run started
// straight in a level has no loading card to cover it (the rest of its
// pictures are queued after its first tick, so a run of one tick unpacks
// no more than it shows).
void unpack_first_view();
// The progress file's number; a missing or damaged file counts as 1 (only
// the first mission open; a damaged one is said once on stderr, a missing
// one is a new player's), and the next level entered writes a proper one.
int read_progress();

// Scrolling and backdrops: the horizontal scroll of levels 2, 4 and 6, the
// section backdrops of levels 1 and 3, the lift ride of level 5, the
// foregrounds, and the clean-up of a section switch (scroll.cpp).
void scroll_world(int limit);
void draw_section_backdrop();
void draw_level1_foreground();
void advance_ride();
void draw_lift();
void top_of_ride();
void draw_near_foreground();
void reset_section_state();

// Terrain: the first file of a level, and the flip-screen switches.
void load_first_terrain(const char* file);
void switch_section_1();
void switch_section_3();

// Creatures and set pieces, one group per level (dil1 .. dil6).
void update_throwers();
void update_coconuts();
void update_crawlers();
void update_wasps();
void update_runners();
void update_helicopter();
void update_door();
void update_bats();
void update_rushers();
void update_bars();
void update_crates();
void update_elevator();
void update_lever();
void update_biters();
void update_devils_right();
void update_devils_left();
void update_fireballs_right();
void update_fireballs_left();
void update_rescue();
void update_wolves_right();
void update_wolves_left();
void update_snow();
