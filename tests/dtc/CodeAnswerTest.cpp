#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "RecordingSink.h"
#include "dtc/CodeAnswer.h"
#include "dtc/TroubleCodeList.h"

namespace kvx {
namespace {

using Codes = std::vector<std::string>;

struct AnswerCase {
    const char* name;
    std::string_view text;
    bool headerSeen;
    Codes expected;
};

// Lines as the link delivers them end in CR LF; joined multi-line answers
// carry no line end.
const AnswerCase kAnswerCases[] = {
    // Counting by length: (length - 5) / 6 codes.
    {"three codes with filler", "43 01 33 02 44 00 00 \r\n", false, {"0133", "0244", "0000"}},
    {"pending codes alike", "47 01 33 00 00 00 00 \r\n", false, {"0133", "0000", "0000"}},
    {"service byte only", "43\r\n", false, {}},
    {"shorter than five", "43", false, {}},
    {"empty text", "", false, {}},
    {"service byte and space", "43 \r\n", false, {}},
    {"one code with trailing space", "43 01 33 \r\n", false, {"0133"}},
    {"one code without trailing space", "43 01 33\r\n", false, {}},  // 5 characters short of a code
    {"odd byte count", "43 01 33 02 \r\n", false, {"0133"}},         // the lone byte makes no code
    {"odd byte count, five bytes", "43 01 33 02 44 05 \r\n", false, {"0133", "0244"}},
    {"two codes, no space before CR LF", "43 01 33 02 44\r\n", false, {"0133"}},
    {"line without line end", "43 01 33 02 44 00 00 ", false, {"0133", "0244"}},
    {"letters of every system", "43 C1 23 4A BC 9f 01 \r\n", false, {"C123", "4ABC", "9f01"}},
    {"junk is passed on as it stands", "43 ZZ YY 00 00 00 00 \r\n", false, {"ZZYY", "0000", "0000"}},
    {"only padding", "43 00 00 00 00 00 00 \r\n", false, {"0000", "0000", "0000"}},
    // Counting by the byte after the service byte (after a multi-line header).
    {"joined CAN answer", "43 03 01 33 02 44 01 35 ", true, {"0133", "0244", "0135"}},
    {"joined, no trailing space", "43 03 01 33 02 44 01 35", true, {"0133", "0244", "0135"}},
    {"count below the text", "43 01 01 33 02 44 01 35 ", true, {"0133"}},
    {"count beyond the text", "43 05 01 33 02 44", true, {"0133", "0244"}},
    {"count beyond, last code cut", "43 03 01 33 02 44 01 3", true, {"0133", "0244"}},
    {"count zero", "43 00 01 33 02 44", true, {}},
    {"count byte missing", "43 \r\n", true, {}},
    {"count as a lone digit", "43 1", true, {}},  // 0x10 codes promised, none held
    {"count in lower case", "43 0a 01 33", true, {"0133"}},
    {"joined, CR LF kept", "43 02 01 33 02 44 \r\n", true, {"0133", "0244"}},
};

TEST(CodeAnswer, CutsAnswersIntoRawCodes) {
    for (const AnswerCase& c : kAnswerCases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        bool headerSeen = c.headerSeen;
        EXPECT_EQ(codeAnswer(c.text, headerSeen, sink), c.expected.size());
        EXPECT_EQ(sink.codes, c.expected);
        EXPECT_FALSE(headerSeen);  // cleared when set, never set here
    }
}

TEST(CodeAnswer, NeverReadsPastTheText) {
    // The count promises two codes; the second one's last digit lies just past
    // the view, in memory that belongs to someone else.
    const std::string buffer = "43 02 01 33 02 44";
    RecordingSink sink;
    bool headerSeen = true;
    EXPECT_EQ(codeAnswer(std::string_view(buffer).substr(0, buffer.size() - 1), headerSeen, sink), 1u);
    EXPECT_EQ(sink.codes, Codes{"0133"});
}

TEST(CodeAnswer, HeaderFlagCountsOnlyTheAnswerAfterIt) {
    RecordingSink sink;
    bool headerSeen = true;
    codeAnswer("43 01 01 33 ", headerSeen, sink);
    // The same text without the flag is counted by length: 12 - 5 = 7 -> 1 code, at the count byte.
    codeAnswer("43 01 01 33 ", headerSeen, sink);
    EXPECT_EQ(sink.codes, (Codes{"0133", "0101"}));
}

TEST(CodeAnswer, LinesOfOneAnswerFillOneListInArrivalOrder) {
    // Two control units answer, one line each, then a line with three more codes.
    TroubleCodeList list;
    list.open();
    bool headerSeen = false;
    for (std::string_view line : {"43 01 33 02 44 03 00 \r\n", "43 C1 23 00 00 00 00 \r\n", "47 01 33 01 71 01 72 \r\n"}) {
        codeAnswer(line, headerSeen, list);
    }
    std::vector<std::string> texts;
    for (const TroubleCodeRow& row : list.rows()) texts.emplace_back(row.code.view());
    EXPECT_EQ(texts, (Codes{"P0133", "P0244", "P0300", "U0123", "P0133", "P0171", "P0172"}));
    EXPECT_EQ(list.count(), 7u);
}

}  // namespace
}  // namespace kvx
