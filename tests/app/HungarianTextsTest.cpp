// Texts whose written form lost its ő/ű (an 8-bit code page turned them into õ/û
// or plain o/u/ü): each as it was written beside what the program shows. A few
// labels also had their compound words and closing full stop set right.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/CommandTable.h"
#include "dtc/DescriptionTable.h"
#include "obd/ObdCatalogue.h"
#include "platform/Cp1250.h"

namespace kvx {
namespace {

// This and the two helpers after it dereference the lookup result directly, so they may only be
// given ids that the command table contains.
std::string menuText(CommandId id) { return std::string(findCommand(id)->menuText); }
std::string prompt(CommandId id) { return std::string(findCommand(id)->prompt); }
std::string toolTip(CommandId id) { return std::string(findCommand(id)->toolTip); }

std::string description(std::string_view code) {
    // The trailing spaces are stripped by the loop below so that the expected texts can be written
    // without padding. The text is in code page 1250 and has to be converted before it can be
    // compared with the UTF-8 literals.
    std::string_view text = DescriptionTable::instance().describe(code);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return cp1250ToUtf8(text);
}

// The result of find is dereferenced unchecked, so the pid has to be one the catalogue knows.
std::string catalogueLabel(std::uint8_t pid) {
    return cp1250ToUtf8(obdcatalogue::find(pid, 0)->label.view());
}

// The shown text is fetched through a function, so the tables are consulted when a test runs and
// not while the static array is being initialised.
struct CorrectedText {
    const char* asWritten;
    const char* shown;
    std::function<std::string()> actual;
};

const CorrectedText kCorrected[] = {
    {"Kezdõkép", "Kezdőkép", [] { return menuText(cmd::kStartPicture); }},
    {"Idõ grafikon", "Idő grafikon", [] { return menuText(cmd::kTimeGraph); }},
    {"Bejelentkezo képernyo", "Bejelentkező képernyő", [] { return prompt(cmd::kStartPicture); }},
    {"Bejelentkezo képernyo megjelenítése.", "Bejelentkező képernyő megjelenítése.",
     [] { return toolTip(cmd::kStartPicture); }},
    {"Ido alapú megjelenítés", "Idő alapú megjelenítés", [] { return prompt(cmd::kTimeGraph); }},
    {"Ido alapú megjelenítés", "Idő alapú megjelenítés", [] { return toolTip(cmd::kTimeGraph); }},
    {"A mintákat összeköto vonalak be/ki kapcsolása.", "A mintákat összekötő vonalak be/ki kapcsolása.",
     [] { return toolTip(cmd::kDots); }},
    {"Hajtómüvezérlés funkció-rendellenesség", "Hajtóművezérlés funkció-rendellenesség",
     [] { return description("P0700"); }},
    {"M1, PID 05: Hutovíz homérséklet", "M1, PID 05: Hűtővíz hőmérséklet", [] { return catalogueLabel(0x05); }},
    {"M1, PID 0B: Szívócsonyomás.", "M1, PID 0B: Szívócsőnyomás", [] { return catalogueLabel(0x0B); }},
    {"M1, PID 0D: Jármu sebesség", "M1, PID 0D: Járműsebesség", [] { return catalogueLabel(0x0D); }},
    {"M1, PID 0E: Elogyújtási szög", "M1, PID 0E: Előgyújtási szög", [] { return catalogueLabel(0x0E); }},
    {"M1, PID 0F: Beszívott levego homérséklet", "M1, PID 0F: Beszívott levegő hőmérséklet",
     [] { return catalogueLabel(0x0F); }},
    {"M1, PID 12: Szekunder levego státusz", "M1, PID 12: Szekunder levegő státusz",
     [] { return catalogueLabel(0x12); }},
};

// Decodes UTF-8 into code points, so letters compare one by one.
std::u32string codePoints(std::string_view utf8) {
    // Handles only sequences of one or two bytes, which covers the Hungarian letters. A longer
    // sequence in a new row would be decoded wrongly, and a two-byte letter must not be cut off at
    // the end, since the byte after the lead is read unchecked.
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += char32_t(lead);
            i += 1;
        } else {
            // The lead byte gives the upper five bits and the next byte the lower six. For "ő",
            // bytes C5 91, that is 0x140 | 0x11 = 0x151.
            out += char32_t(((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu));
            i += 2;
        }
    }
    return out;
}

// The letters alone: compound words set right and a closing full stop dropped
// are no accent change.
std::u32string wordsJoined(std::u32string text) {
    // Only one full stop, and only at the very end, is dropped. "Jármu sebesség" and
    // "Járműsebesség" both come out with 13 letters, so they can be compared position by position.
    if (!text.empty() && text.back() == U'.') text.pop_back();
    std::erase_if(text, [](char32_t c) { return c == U' ' || c == U'-'; });
    return text;
}

// Whether `shown` is the letter `written` lost its double acute to.
bool lostAccent(char32_t written, char32_t shown) {
    // The choice is made on the letter shown, so a change to anything but a letter with a double
    // acute ends in default and is refused.
    switch (shown) {
        case U'ő': return written == U'o' || written == U'õ' || written == U'ö';
        case U'ű': return written == U'u' || written == U'û' || written == U'ü';
        case U'Ő': return written == U'O' || written == U'Õ' || written == U'Ö';
        case U'Ű': return written == U'U' || written == U'Û' || written == U'Ü';
        default: return false;
    }
}

TEST(HungarianTexts, EachCorrectedTextIsShown) {
    for (const CorrectedText& text : kCorrected) {
        EXPECT_EQ(text.actual(), text.shown) << "written as: " << text.asWritten;
    }
}

TEST(HungarianTexts, CorrectionsChangeOnlyTheLostAccents) {
    for (const CorrectedText& text : kCorrected) {
        SCOPED_TRACE(text.shown);
        const std::u32string written = wordsJoined(codePoints(text.asWritten));
        const std::u32string shown = wordsJoined(codePoints(text.shown));
        // Equal lengths make the common index in the loop valid. A mismatch ends the whole test,
        // so the rows after it are not examined.
        ASSERT_EQ(written.size(), shown.size());
        int changed = 0;
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i] == shown[i]) continue;
            // For "Kezdõkép" against "Kezdőkép" only letter 4 differs, õ against ő, which is
            // accepted and makes changed 1.
            EXPECT_TRUE(lostAccent(written[i], shown[i])) << "letter " << i;
            ++changed;
        }
        // Rejects a row whose two spellings differ only in spaces, hyphens or the closing full
        // stop, or not at all.
        EXPECT_GT(changed, 0);
    }
}

TEST(HungarianTexts, NoCommandTextCarriesAStrayTildeOrCircumflex) {
    for (const CommandInfo& info : commandTable()) {
        for (const std::string_view text : {info.menuText, info.prompt, info.toolTip}) {
            // The search goes byte by byte, yet it cannot hit the middle of another letter,
            // because a UTF-8 lead byte never occurs as a continuation byte.
            for (const std::string_view stray : {"õ", "û", "Õ", "Û"}) {
                EXPECT_EQ(text.find(stray), std::string_view::npos) << info.id << ": " << text;
            }
        }
    }
}

}  // namespace
}  // namespace kvx
