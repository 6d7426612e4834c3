#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// Reads the version information of a program file (the block laid out in
// VersionBlockFormat.h, kept in the file's "kvx_version" ELF section) and looks
// values up by sub-block path, for example "\StringFileInfo\040904e4\ProductVersion".
class VersionInfoReader {
public:
    // Reads the version information of `fileName` and the first entry of its
    // translation list. On false the reader holds nothing.
    bool Load(const std::string& fileName);
    // The same from a block already in memory (the program's own, or a test's).
    bool loadBlock(std::span<const std::uint8_t> block);
    // The version information compiled into this program (no file access).
    bool loadOwn();

    // The text of "\StringFileInfo\<translation as %08lx>\<name>"; empty when
    // nothing is loaded or the value is missing. translation 0 = the loaded one.
    std::string GetString(std::string_view name, std::uint32_t translation = 0) const;
    std::string GetProductVersion() const { return GetString("ProductVersion"); }
    void Release();

    bool loaded() const { return !mData.empty(); }
    // Language x 65536 + code page of the first translation entry; 0 when nothing is loaded.
    std::uint32_t translation() const { return mTranslation; }

    // The value bytes of a sub-block ("\A\B\C", keys compared without regard to
    // ASCII case), or nullopt. Text values come without their NUL.
    struct Value {
        std::uint16_t type = 0;
        std::span<const std::uint8_t> bytes;
    };
    std::optional<Value> query(std::string_view subBlock) const;

    // "\StringFileInfo\%08lx\%s".
    static std::string stringPath(std::uint32_t translation, std::string_view name);

private:
    std::vector<std::uint8_t> mData;  // the complete block, empty when nothing is loaded
    std::uint32_t mTranslation = 0;
};

}  // namespace kvx
