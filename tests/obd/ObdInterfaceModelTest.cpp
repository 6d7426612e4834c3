/*
 * Checks the interface model and the request framing directly, with no device or thread. The model
 * tests follow the button flags set by connection and busy changes, the check marks that
 * applyCheckMarks turns into the data block, and the status text kept as CP1250 bytes. The framing
 * tests build packets in a local buffer and need a model only for the message a refused command
 * leaves. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ObdParserFixture.h"
#include "obd/ObdRequestFraming.h"
#include "obd/ObdStatusTexts.h"

namespace kvx {
namespace {

using test::RecordingListener;

ObdControlFlags notConnectedButtons() { return ObdControlFlags{}; }

ObdControlFlags connectedButtons() {
    // The values go by field position, so reordering the fields of ObdControlFlags changes the
    // meaning here without a compile error.
    return ObdControlFlags{false, false, false, true, true, true, true, true, true};
}

// All nine are written out because an empty ObdControlFlags{} already stands for the not-connected
// buttons.
ObdControlFlags noButtons() { return ObdControlFlags{false, false, false, false, false, false, false, false, false}; }

TEST(ObdInterfaceModel, StartsNotConnectedAndBusy) {
    ObdInterfaceModel model;
    EXPECT_FALSE(model.connected());
    EXPECT_FALSE(model.mil());
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.controls(), notConnectedButtons());
    EXPECT_EQ(model.statusText(), "");
    for (std::size_t i = 0; i < ObdInterfaceModel::kItems; ++i) {
        EXPECT_FALSE(model.itemEnabled(i));
        EXPECT_FALSE(model.itemChecked(i));
    }
}

struct ButtonCase {
    bool connected;
    bool busy;
    ObdControlFlags (*expected)();
};

TEST(ObdInterfaceModel, BusyAndConnectionDecideTheButtons) {
    const ButtonCase cases[] = {
        {false, false, notConnectedButtons}, {true, false, connectedButtons},
        {false, true, noButtons},            {true, true, noButtons},
    };
    for (const ButtonCase& c : cases) {
        ObdInterfaceModel model;
        // The connection goes first: setConnected writes the buttons even while busy, so the other
        // order would leave {true, true} with the connected buttons instead of none.
        model.setConnected(c.connected);
        model.setBusy(c.busy);
        EXPECT_EQ(model.controls(), c.expected()) << c.connected << c.busy;
        // Ending the busy state has to bring back the buttons of the current connection, which the
        // model must therefore remember while they are off.
        model.setBusy(false);
        EXPECT_EQ(model.controls(), c.connected ? connectedButtons() : notConnectedButtons());
    }
}

TEST(ObdInterfaceModel, ConnectionSetsTheButtonsEvenWhileBusy) {
    ObdInterfaceModel model;
    model.setBusy(true);
    model.setConnected(true);
    EXPECT_EQ(model.controls(), connectedButtons());
    model.setConnected(false);
    EXPECT_EQ(model.controls(), notConnectedButtons());
}

TEST(ObdInterfaceModel, ApplyTakesTheFirstEightTickedInCatalogueOrder) {
    ObdInterfaceModel model;
    // Sorted, these are 0, 3, 7, 18, 19, 40, 41, 55, 60, 79; the data block takes the first eight,
    // so 60 and 79 fall out whatever the order of ticking.
    const std::size_t ticked[] = {79, 3, 18, 0, 40, 41, 7, 55, 60, 19};  // ten items
    for (std::size_t i : ticked) model.setItemChecked(i, true);
    // The return value counts the ticked items, not the eight stored, so a caller can tell that
    // some were left out.
    EXPECT_EQ(model.applyCheckMarks(), 10u);
    const auto items = obdcatalogue::items();
    const std::size_t inOrder[] = {0, 3, 7, 18, 19, 40, 41, 55};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(model.dataBlock()[k], (ObdSelectionPair{items[inOrder[k]].pid, items[inOrder[k]].valueIndex})) << k;
    }
    // Closing forgets marks that were not applied: only the eight stay ticked.
    model.restoreAppliedMarks();
    std::size_t stillTicked = 0;
    for (std::size_t i = 0; i < ObdInterfaceModel::kItems; ++i) stillTicked += model.itemChecked(i);
    EXPECT_EQ(stillTicked, 8u);
    EXPECT_FALSE(model.itemChecked(60));
    EXPECT_FALSE(model.itemChecked(79));
    EXPECT_TRUE(model.itemChecked(55));
}

TEST(ObdInterfaceModel, MarksChangedWithoutApplyingAreForgottenOnClose) {
    ObdInterfaceModel model;
    model.setItemChecked(5, true);
    model.applyCheckMarks();
    model.setItemChecked(5, false);
    model.setItemChecked(6, true);
    model.restoreAppliedMarks();
    EXPECT_TRUE(model.itemChecked(5));
    EXPECT_FALSE(model.itemChecked(6));
}

TEST(ObdInterfaceModel, ApplyingNothingGivesAnEmptyDataBlock) {
    ObdInterfaceModel model;
    // The first apply puts an entry in the block, so the second one is shown to wipe old entries
    // and not merely to leave an untouched block empty.
    model.setItemChecked(2, true);
    model.applyCheckMarks();
    model.setItemChecked(2, false);
    EXPECT_EQ(model.applyCheckMarks(), 0u);
    EXPECT_EQ(model.dataBlock(), ObdInterfaceModel::DataBlock{});
}

TEST(ObdInterfaceModel, ClearMarksEmptiesTheDataBlockAndTellsTheLink) {
    ObdInterfaceModel model;
    RecordingListener listener;
    model.setListener(&listener);
    model.setItemChecked(1, true);
    model.setItemChecked(2, true);
    model.applyCheckMarks();
    model.clearMarks();
    EXPECT_EQ(model.dataBlock(), ObdInterfaceModel::DataBlock{});
    EXPECT_FALSE(model.itemChecked(1));
    EXPECT_FALSE(model.itemChecked(2));
    EXPECT_EQ(listener.count("data block cleared"), 1);
}

TEST(ObdInterfaceModel, StatusIsKeptAsBytesAndCut) {
    ObdInterfaceModel model;
    RecordingListener listener;
    model.setListener(&listener);
    model.setStatus(obdstatus::kTimeOut.view());
    EXPECT_EQ(cp1250ToUtf8(model.statusText()), "Időtúllépés, nincs válasz.");
    EXPECT_EQ(listener.count("status"), 1);
    model.setStatus(std::string(300, 'x'));
    EXPECT_EQ(model.statusText(), std::string(ObdInterfaceModel::kStatusBytes, 'x'));
}

TEST(ObdInterfaceModel, StatusTextsShownThroughTheCodePage) {
    const std::pair<std::string_view, const char*> texts[] = {
        {obdstatus::kConnected.view(), "Csatlakoztatva"},
        {obdstatus::kUnknownCommand.view(), "Ismeretlen parancs."},
        {obdstatus::kUnknownAnswer.view(), "Ismeretlen válasz."},
        {obdstatus::kReady.view(), "Kész."},
        {obdstatus::kTimeOut.view(), "Időtúllépés, nincs válasz."},
        {obdstatus::kConnecting.view(), "Csatlakozás a járműhöz."},
        {obdstatus::kDisconnecting.view(), "Kapcsolat bontása."},
        {obdstatus::kCommandTooLong.view(), "A parancs túl hosszú (legfeljebb 60 karakter), nem lett elküldve."},
    };
    for (const auto& [bytes, shown] : texts) {
        ObdInterfaceModel model;
        model.setStatus(bytes);
        EXPECT_EQ(cp1250ToUtf8(model.statusText()), shown);
        // The reverse conversion pins the stored bytes themselves, not just how they look once
        // decoded.
        EXPECT_EQ(utf8ToCp1250(shown), bytes);
    }
}

struct FreeCommandCase {
    std::size_t fieldChars;
    bool sent;
};

TEST(ObdRequestFraming, FreeCommandsThatDoNotFitAreRefusedNotCut) {
    // The limit is 60: 60 characters, CR LF and the two header bytes fill the 64-byte packet
    // exactly, and 61 would need 65. An empty field is still sent, as a bare CR LF with a count of
    // 2.
    const FreeCommandCase cases[] = {{0, true}, {4, true}, {60, true}, {61, false}, {99, false}, {150, false}};
    for (const FreeCommandCase& c : cases) {
        SCOPED_TRACE(c.fieldChars);
        ObdInterfaceModel model;
        model.setStatus("before");
        obdrequest::Packet packet{};
        const std::string field(c.fieldChars, 'a');
        const std::size_t length = obdrequest::frameFreeCommand(field, packet, model);
        if (c.sent) {
            ASSERT_EQ(length, c.fieldChars + 4);
            EXPECT_EQ(packet[0], 'R');
            // The count covers the text with its CR LF but not the header: 4 characters give 6
            // here and a length of 8.
            EXPECT_EQ(packet[1], c.fieldChars + 2);
            EXPECT_EQ(std::string(packet.begin() + 2, packet.begin() + static_cast<long>(length)), field + "\r\n");
            EXPECT_EQ(model.statusText(), "before");
        } else {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(cp1250ToUtf8(model.statusText()),
                      "A parancs túl hosszú (legfeljebb 60 karakter), nem lett elküldve.");
        }
    }
}

// Unlike frameFreeCommand, frame adds no line end, so each text brings its own: 03 with its CR LF
// is 4 bytes and makes a packet of 6.
TEST(ObdRequestFraming, ProgramRequestsFit) {
    for (const char* text : {"atpc\r\n", "0100\r\n", "0101\r\n", "atsp9\r\n", "0120\r\n", "03\r\n", "07\r\n", "04\r\n"}) {
        obdrequest::Packet packet{};
        EXPECT_EQ(obdrequest::frame(text, packet), std::strlen(text) + 2) << text;
    }
    obdrequest::Packet packet{};
    // The bound on the raw text: 62 bytes plus the two header bytes make 64, and one byte more is
    // refused with 0, not cut.
    EXPECT_EQ(obdrequest::frame(std::string(62, 'x'), packet), 64u);
    EXPECT_EQ(obdrequest::frame(std::string(63, 'x'), packet), 0u);
}

}  // namespace
}  // namespace kvx
