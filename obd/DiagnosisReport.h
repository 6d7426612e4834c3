#pragma once

#include <string>
#include <vector>

namespace kvx {

// A diagnosis report as content, without pages or fonts: a title, the fields
// of its head, and sections of table rows. Texts are UTF-8. The window code
// draws it on one page; a tool can write the same content as text.
struct DiagnosisReport {
    struct Field {
        std::string label;
        std::string value;
    };

    struct Section {
        std::string title;
        std::vector<std::string> columns;            // the headings
        std::vector<std::vector<std::string>> rows;  // as many cells as headings each
        std::string note;                            // shown instead of rows when there are none
    };

    std::string title;
    std::vector<Field> fields;
    std::vector<Section> sections;
};

}  // namespace kvx
