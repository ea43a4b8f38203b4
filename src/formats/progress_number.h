// The progress file's text: the highest mission reached, the first integer
// of its first line (the game writes it in digits and CR LF).
#pragma once
#include <optional>
#include <string>

namespace plat {

// The first integer of the text's first line, spaces before it and a CR,
// space or tab after it allowed; nothing when the line does not start with
// one or it does not fit 32 bits.
std::optional<int> parse_first_int(const std::string& text);

}  // namespace plat
