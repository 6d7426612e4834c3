#pragma once

#include <stdexcept>
#include <string>

namespace kvx::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // the work started and could not be finished (full disk, unplug)
inline constexpr int kExitBadInput = 2;  // the command line or the input file is unusable

// A failure that ends the command with a one-line message on stderr.
class CliError : public std::runtime_error {
public:
    CliError(int exitCode, const std::string& message) : std::runtime_error(message), mExitCode(exitCode) {}
    int exitCode() const { return mExitCode; }

private:
    int mExitCode;
};

// The command line or the input cannot be used: exit code 2.
inline CliError badInput(const std::string& message) { return CliError(kExitBadInput, message); }

}  // namespace kvx::cli
