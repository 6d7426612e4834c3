#pragma once

#include <string>

namespace kvx {

// The user's home folder: $HOME, else the password database's entry, else "".
std::string userHomeFolder();

}  // namespace kvx
