// Level 2, the settlement: runners and the helicopter at the door (not built yet).
#include "levels/levels.h"

void update_level2_creatures() {}
void update_helicopter() {}
