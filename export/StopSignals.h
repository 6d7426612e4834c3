#pragma once

namespace kvx::cli {

// Ctrl+C (SIGINT) and SIGTERM ask the running command to stop: a recording
// ends with a valid file, an export removes its partial output.
void installStopSignals();
bool stopRequested();
// For tests and for a command that ends itself (a recording's time is up).
void requestStop();

}  // namespace kvx::cli
