/*
 * Keeps the file names of the shown references as one settings string and shows them again through
 * the library. Reading stops at as many names as a set has slots, and empty lines do not count
 * towards that limit.
 */
#include "graph/ShownReferences.h"

#include <string_view>

#include "graph/ReferenceLibrary.h"
#include "graph/ReferenceSet.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace kvx {
namespace {

constexpr std::string_view kShownValue = "ShownReferences";

}  // namespace

std::vector<std::string> readShownReferences(SettingsStore& settings) {
    std::vector<std::string> files;
    const auto key = settings.open();
    if (!key) return files;
    const SettingsValue value = key->read(kShownValue);
    if (value.kind != SettingsValue::Kind::String) return files;
    std::string_view rest = value.text;
    while (!rest.empty() && files.size() < ReferenceSet::kSlots) {
        const std::size_t end = rest.find('\n');
        const std::string_view file = rest.substr(0, end);
        if (!file.empty()) files.emplace_back(file);
        // At the last name `end` is npos, and end + 1 would wrap to 0 and give the same text
        // again; the empty view ends the loop instead.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return files;
}

bool rememberShownReferences(SettingsStore& settings, const ReferenceSet& shown) {
    std::string text;
    for (std::size_t slot = 0; slot < shown.size(); ++slot) {
        // A reference shown without a library file is not there to be shown again.
        if (shown.file(slot).empty()) continue;
        if (!text.empty()) text += '\n';
        text += shown.file(slot);
    }
    // With nothing shown the text is empty and still written, so the earlier list does not come
    // back.
    const auto key = settings.open();
    return key && key->writeString(kShownValue, text);
}

void restoreShownReferences(SettingsStore& settings, const ReferenceLibrary& library, ReferenceSet& shown) {
    for (const std::string& file : readShownReferences(settings)) {
        if (shown.slotOf(file)) continue;
        if (auto trace = library.load(file)) (void)shown.show(std::move(*trace), file);
    }
}

}  // namespace kvx
