// Level 4: crates, the elevator, the lever and the biters (not built yet).
#include "levels/levels.h"

void update_crates() {}
void update_elevator() {}
void update_lever() {}
void update_biters() {}
