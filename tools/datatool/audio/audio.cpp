// Placeholder until the synthesiser lands: builds nothing.
#include "audio/audio.h"

namespace audio {
int build_all(const catalogue::Catalogue&, const Options&) { return 0; }
}  // namespace audio
