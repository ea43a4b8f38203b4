// Level 3, the caves: the door, bats, rushers and the grate (not built yet).
#include "levels/levels.h"

void update_door_3() {}
void update_bats() {}
void update_level3_creatures() {}
void update_bars() {}
