#pragma once

#include <string>
#include <string_view>

namespace kvx {

// What a settings value holds, as far as the program cares: a string, something
// else (a number, a list, binary data), or nothing.
struct SettingsValue {
    enum class Kind { Missing, String, Other };
    Kind kind = Kind::Missing;
    std::string text;  // UTF-8, for Kind::String
};

// The program's settings while they are open for reading and writing. Closed
// when the object is destroyed; whatever was written is then on disk.
class SettingsKey {
public:
    virtual ~SettingsKey() = default;
    virtual SettingsValue read(std::string_view name) const = 0;
    // False when the value could not be stored.
    [[nodiscard]] virtual bool writeString(std::string_view name, std::string_view value) = 0;
};

}  // namespace kvx
