// Level 1, the jungle: throwers, coconuts, crawlers and wasps (not built yet).
#include "levels/levels.h"

void update_throwers() {}
void update_coconuts() {}
void update_crawlers() {}
void update_wasps() {}
