// The music's completion report: in the menu the piece starts again (play
// rewinds at the end), so it loops there; in play it stays silent.
#include "platform/sound.h"
#include "shell/shell.h"
#include "state/data.h"

void notify() {
    if (game.in_menu) plat::music_play();
}
