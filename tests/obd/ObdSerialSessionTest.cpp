// The OBD session over a standalone adapter on a real pseudo-terminal, next
// to the same session over the logger's OBD pipe: the same car gives the same
// results either way, on CAN and on ISO 9141. Also the adapter unplugged in
// the middle of an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ObdLinkRig.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdPanelListener.h"
#include "obd/ObdSerialTransport.h"
#include "obd/SerialAdapterTexts.h"
#include "support/PtyElmAdapter.h"

namespace kvx::test {
namespace {

// What the panel and the code list show after a diagnosis.
struct Outcome {
    bool connected = false;
    bool mil = false;
    ObdBus bus = ObdBus::Unknown;
    std::vector<bool> itemsEnabled;
    std::vector<std::string> stored;
    std::vector<std::string> pending;
    std::vector<std::string> afterClear;
    bool milAfterClear = true;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "connected " << o.connected << " mil " << o.mil << " bus " << static_cast<int>(o.bus) << " stored";
    for (const std::string& c : o.stored) *os << ' ' << c;
    *os << " pending";
    for (const std::string& c : o.pending) *os << ' ' << c;
    *os << " after clear";
    for (const std::string& c : o.afterClear) *os << ' ' << c;
    *os << " mil " << o.milAfterClear;
}

// The link's tick follows the test's waiting, so the sequences' pauses pass.
bool pumpRunning(ObdLinkRig& rig, const std::function<bool()>& done) {
    return rig.pump(
        [&] {
            rig.clock.advance(1);
            return done();
        },
        20000);
}

bool settled(ObdLinkRig& rig) { return !rig.session.model().busy() && rig.queued() == 0; }

std::vector<std::string> readCodes(ObdLinkRig& rig, void (COBDInterface::*sequence)()) {
    TroubleCodeList& codes = rig.session.troubleCodes();
    codes.open();
    (rig.session.controller().*sequence)();
    if (!pumpRunning(rig, [&] { return codes.readState() != TroubleCodeList::ReadState::Reading && settled(rig); }))
        return {"(no answer)"};
    std::vector<std::string> out;
    for (const TroubleCodeRow& row : codes.rows()) out.emplace_back(row.code.view());
    return out;
}

Outcome diagnose(ObdLinkRig& rig) {
    Outcome o;
    ObdInterfaceModel& model = rig.session.model();
    rig.session.controller().connectVehicle();
    if (!pumpRunning(rig, [&] { return model.connected() && settled(rig); })) return o;
    o.connected = model.connected();
    o.mil = model.mil();
    o.bus = model.bus();
    for (std::size_t i = 0; i < ObdInterfaceModel::kItems; ++i) o.itemsEnabled.push_back(model.itemEnabled(i));
    o.stored = readCodes(rig, &COBDInterface::readStoredCodes);
    o.pending = readCodes(rig, &COBDInterface::readPendingCodes);
    o.afterClear = readCodes(rig, &COBDInterface::clearCodes);
    o.milAfterClear = model.mil();
    return o;
}

sim::ScenarioVehicle carOn(int protocol) {
    sim::ScenarioVehicle vehicle = sim::Scenario::benchCar().vehicle;
    vehicle.protocol = protocol;
    vehicle.pendingCodes = {0x0171};
    return vehicle;
}

struct BusCase {
    const char* name;
    int protocol;
    ObdBus bus;
};

class SerialSessionOnBus : public ::testing::TestWithParam<BusCase> {};

TEST_P(SerialSessionOnBus, GivesWhatTheLoggerPipeGives) {
    const sim::ScenarioVehicle vehicle = carOn(GetParam().protocol);

    Outcome overPipe;
    {
        ObdLinkRig rig;
        sim::Scenario scenario = sim::Scenario::benchCar();
        scenario.vehicle = vehicle;
        rig.logger->setScenario(scenario);
        ASSERT_TRUE(rig.connect());
        overPipe = diagnose(rig);
    }

    PtyElmAdapter adapter({.baud = 115200, .vehicle = vehicle});
    ObdSerialTransport transport;
    ASSERT_EQ(transport.connect({.port = adapter.path()}), ObdSerialTransport::ConnectResult::Connected) << transport.message();
    ObdLinkRig rig;
    rig.session.useTransport(&transport);
    rig.session.linkThread().start();
    const Outcome overSerial = diagnose(rig);

    EXPECT_TRUE(overSerial.connected);
    EXPECT_EQ(overSerial.bus, GetParam().bus);
    EXPECT_EQ(overSerial.stored, std::vector<std::string>{"P0133"});
    EXPECT_EQ(overSerial.pending, std::vector<std::string>{"P0171"});
    EXPECT_TRUE(overSerial.afterClear.empty());
    EXPECT_EQ(overSerial, overPipe);
    // The queued requests end in CR LF; the adapter gets each up to its CR.
    EXPECT_EQ(adapter.lineFeeds(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buses, SerialSessionOnBus,
                         ::testing::Values(BusCase{"Can11At500", 6, ObdBus::Can}, BusCase{"Iso9141", 3, ObdBus::Other}),
                         [](const auto& info) { return std::string(info.param.name); });

// The adapter unplugged in the middle of the codes' answer: the link ends by
// itself, once, with one message naming the port; the reading failed, the
// panel is usable; a new adapter connects and answers.
TEST(SerialSessionFaults, UnpluggedMidAnswerEndsTheLinkOnceAndReconnectWorks) {
    // The adapter is at the first rate the search tries and answers its "ATI"
    // as soon as its thread runs: the reply window bounds only a silent port's
    // wait, so a busy machine that is slow to schedule the adapter fails nothing.
    constexpr std::uint32_t kReplyMs = 10000;
    PtyElmAdapter adapter;
    ObdSerialTransport transport;
    ASSERT_EQ(transport.connect({.port = adapter.path(), .searchReplyMs = kReplyMs}),
              ObdSerialTransport::ConnectResult::Connected)
        << transport.message();
    ObdLinkRig rig;
    rig.session.useTransport(&transport);
    rig.session.linkThread().start();
    rig.session.controller().connectVehicle();
    ASSERT_TRUE(pumpRunning(rig, [&] { return rig.session.model().connected() && settled(rig); }));

    adapter.unplugAfter(4);
    TroubleCodeList& codes = rig.session.troubleCodes();
    codes.open();
    rig.session.controller().readStoredCodes();
    ASSERT_TRUE(rig.pump([&] { return rig.handler.linkEnds.load() == 1; }));
    EXPECT_TRUE(adapter.unplugged());
    EXPECT_TRUE(transport.gone());
    EXPECT_EQ(rig.prompts.messageTexts(), std::vector<std::string>{serialtext::adapterGone(adapter.path())});
    EXPECT_EQ(codes.readState(), TroubleCodeList::ReadState::Failed);
    EXPECT_FALSE(rig.session.model().busy());
    EXPECT_FALSE(rig.session.model().connected());
    rig.session.linkThread().stop(&rig.dispatcher);
    rig.dispatcher.dispatchPending();
    EXPECT_EQ(rig.handler.linkEnds.load(), 1);
    EXPECT_EQ(rig.prompts.messageTexts().size(), 1u);

    PtyElmAdapter replugged;
    ASSERT_EQ(transport.connect({.port = replugged.path(), .searchReplyMs = kReplyMs}),
              ObdSerialTransport::ConnectResult::Connected)
        << transport.message();
    EXPECT_FALSE(transport.gone());
    rig.session.linkThread().start();
    const Outcome again = diagnose(rig);
    EXPECT_TRUE(again.connected);
    EXPECT_EQ(again.stored, std::vector<std::string>{"P0133"});
    EXPECT_EQ(rig.prompts.messageTexts().size(), 1u);
}

// "Élő adatok" through the adapter: the ticked values polled in turn, each
// answer decoded with its minimum and maximum, the panel told each time; a
// stop leaves the link quiet once the request on the wire is answered.
TEST(SerialSessionLiveValues, TickedValuesArePolledInTurnWithTheirExtremes) {
    struct CountingPanel final : ObdPanelListener {
        int changes = 0;
        void liveValuesChanged() override { ++changes; }
    } panel;
    PtyElmAdapter adapter;
    ObdSerialTransport transport;
    ASSERT_EQ(transport.connect({.port = adapter.path()}), ObdSerialTransport::ConnectResult::Connected) << transport.message();
    ObdLinkRig rig;
    rig.session.setPanelListener(&panel);
    rig.session.useTransport(&transport);
    rig.session.linkThread().start();
    rig.session.controller().connectVehicle();
    ASSERT_TRUE(pumpRunning(rig, [&] { return rig.session.model().connected() && settled(rig); }));

    const ObdCatalogueItem* items[] = {obdcatalogue::find(0x0C, 0), obdcatalogue::find(0x0D, 0), obdcatalogue::find(0x05, 0)};
    rig.session.startLiveValues(items);
    const ObdLiveValues& live = rig.session.liveValues();
    ASSERT_TRUE(pumpRunning(rig, [&] {
        return std::all_of(live.rows().begin(), live.rows().end(), [](const ObdLiveValues::Row& row) { return row.answers >= 3; });
    }));
    ASSERT_EQ(live.rows().size(), 3u);
    for (const ObdLiveValues::Row& row : live.rows()) {
        EXPECT_LE(row.minimum, row.last.value);
        EXPECT_GE(row.maximum, row.last.value);
    }
    EXPECT_GT(live.rows()[0].last.value, 700);  // the bench car idles near 850 rpm
    EXPECT_LT(live.rows()[0].last.value, 1000);
    EXPECT_EQ(live.rows()[1].last.value, 0);  // standing
    EXPECT_GE(panel.changes, 9);
    EXPECT_FALSE(rig.session.model().busy()) << "live polling leaves the panel's buttons on";

    rig.session.stopLiveValues();
    ASSERT_TRUE(pumpRunning(rig, [&] { return rig.queued() == 0; }));
    const std::size_t requests = adapter.requests();
    rig.session.controller().readStoredCodes();  // the panel's own requests go through as before
    ASSERT_TRUE(pumpRunning(rig, [&] { return settled(rig) && adapter.requests() >= requests + 2; }));
    EXPECT_EQ(adapter.requests(), requests + 2);
    rig.session.setPanelListener(nullptr);
}

}  // namespace
}  // namespace kvx::test
