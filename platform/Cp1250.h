#pragma once

#include <string>
#include <string_view>

namespace kvx {

// Texts in files and from the OBD interpreter are Windows-1250 bytes; the rest
// of the program speaks UTF-8. These two functions are the only crossing.

// Every CP1250 byte maps to one character; the five unassigned bytes become U+FFFD.
std::string cp1250ToUtf8(std::string_view cp1250);

// Characters without a CP1250 form become '?'; invalid UTF-8 bytes too.
std::string utf8ToCp1250(std::string_view utf8);

}  // namespace kvx
