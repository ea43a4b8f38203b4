// Level 6, the snowfield: switch, glow, rescue, wolves, snow (not built yet).
#include "levels/levels.h"

void update_level6_set_pieces() {}
void update_wolves_right() {}
void update_wolves_left() {}
void update_snowflakes() {}
