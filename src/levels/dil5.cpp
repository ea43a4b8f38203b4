// Level 5, the shaft: devils and their fireballs (not built yet).
#include "levels/levels.h"

void update_devils_right() {}
void update_devils_left() {}
void update_fireballs_right() {}
void update_fireballs_left() {}
