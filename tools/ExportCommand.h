#pragma once

#include <optional>
#include <string>

namespace kvx::cli {

enum class ExportFormat { csv, sigrok };

struct ExportRequest {
    std::string input;
    ExportFormat format = ExportFormat::csv;
    std::string output;  // empty: the input's name with ".csv" or ".sr"
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
    std::optional<std::string> channels;
};

// `export`: checks everything before it creates the output, writes it under a
// temporary name and renames it when complete.
int runExport(const ExportRequest& request);

}  // namespace kvx::cli
