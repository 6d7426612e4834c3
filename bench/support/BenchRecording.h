#pragma once

#include <cstdint>
#include <string>

namespace kvx::bench {

// Writes a recording of `blocks` 8-channel blocks to `path` (created or
// truncated): the packets of the simulated logger's bench car (a crank sensor,
// lambda, ignition, injector, battery ripple, ... with their noise), unpaced
// and decoded as the program does, so compressors and number formatting see
// the figures of a real drive. The first `distinctBlocks` blocks come from the
// logger; after them the same run repeats, which makes long files quickly.
// Aborts when the file cannot be written.
void writeBenchRecording(const std::string& path, std::uint64_t blocks, std::uint32_t distinctBlocks = 1024);

// A folder made for one benchmark run (mkdtemp under `parent`), removed with
// everything in it when the object goes.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& parent = "/tmp");
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string path(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

}  // namespace kvx::bench
