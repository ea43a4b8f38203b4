// The soldier: drawing with the weapon logic, movement and terrain contact.
#pragma once

void draw_soldier();
void move_soldier();
bool blocked_right();
bool blocked_left();
void ground_check();
void head_check();
