#pragma once

namespace kvx {

// Registers the program's compiled-in resources (":/kvx/..."); the window
// library is static, so whoever shows its windows calls this once first.
void initResources();

}  // namespace kvx
