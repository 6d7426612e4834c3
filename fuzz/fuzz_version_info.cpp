// Version information read from a program file: the ELF section lookup and the
// block parser behind VersionInfoReader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/ElfSection.h"
#include "ui/VersionInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    // The input as a whole program file.
    if (const auto section = kvx::ElfSection::fromImage(input, "kvx_version")) {
        kvx::VersionInfoReader reader;
        if (reader.loadBlock(*section)) (void)reader.GetProductVersion();
    }

    // The input as a version block.
    kvx::VersionInfoReader reader;
    if (reader.loadBlock(input)) {
        (void)reader.GetProductVersion();
        (void)reader.GetString("ProductName", 0x040904E4);
        (void)reader.query("\\StringFileInfo");
        (void)reader.query("\\");
    }
    return 0;
}
