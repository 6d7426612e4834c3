// Trouble-code answers: arbitrary interpreter text cut into raw codes and fed
// to the code list, with and without a multi-line header before it.
//
// Input: bit 0 of byte 0 is the header-seen flag, the rest is the answer text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dtc/CodeAnswer.h"
#include "dtc/DescriptionTable.h"
#include "dtc/TroubleCodeList.h"

namespace {

using namespace kvx;

// Checks every raw code as it arrives, then hands it to the real list.
class CheckingSink final : public TroubleCodeSink {
public:
    explicit CheckingSink(TroubleCodeList& list) : mList(list) {}
    void addCode(std::string_view rawCode) override {
        if (rawCode.size() != 4) std::abort();
        ++mCodes;
        mList.addCode(rawCode);
    }
    std::size_t codes() const { return mCodes; }

private:
    TroubleCodeList& mList;
    std::size_t mCodes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool headerSeen = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    TroubleCodeList list;
    list.open();
    CheckingSink sink(list);
    const std::size_t passed = codeAnswer(text, headerSeen, sink);
    if (headerSeen) std::abort();
    if (passed != sink.codes()) std::abort();
    // Code k ends at character 7 + 6k at the earliest, inside the text.
    if (passed > 0 && 6 * passed + 1 >= text.size()) std::abort();
    if (list.count() > passed) std::abort();

    for (const TroubleCodeRow& row : list.rows()) {
        const char letter = row.code.chars[0];
        if (letter != 'P' && letter != 'C' && letter != 'B' && letter != 'U') std::abort();
        if (row.code.chars[1] < '0' || row.code.chars[1] > '3') std::abort();
        // Every row shows a text: its record, a generic text or a placeholder.
        const CodeDescription description = DescriptionTable::instance().lookup(row.code.view());
        if (row.description.empty() || row.description != description.text) std::abort();
        if (description.source == DescriptionSource::Record) {
            if (row.description.size() != DescriptionTable::kDescriptionBytes) std::abort();
            if (letter != 'P' || row.code.chars[1] != '0') std::abort();
        }
    }
    return 0;
}
