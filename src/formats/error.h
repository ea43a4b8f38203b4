// The error the readers of the game's files raise, and every platform
// service too: a damaged or missing file, a picture name a list does not
// hold. The message names the file or the picture.
#pragma once
#include <stdexcept>
#include <string>

namespace plat {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace plat
