// The report's content as the window draws it and a tool could write it: every
// field and table from a diagnosis, code readings and live values, and "–"
// wherever the program has nothing.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dtc/CodeReadings.h"
#include "dtc/TroubleCodeList.h"
#include "obd/DiagnosisReportBuilder.h"
#include "obd/ObdRowSet.h"
#include "obd/VehicleDiagnosis.h"

namespace kvx {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Section = DiagnosisReport::Section;

// Gives the value of the first field with this label. A label the report lacks gives a text of its
// own, so a failed comparison tells a missing field from one that holds "–".
std::string field(const DiagnosisReport& report, std::string_view label) {
    for (const DiagnosisReport::Field& f : report.fields) {
        if (f.label == label) return f.value;
    }
    return "(no such field)";
}

TEST(DiagnosisReportBuilder, NothingKnownShowsDashes) {
    DiagnosisReportInput input;
    input.when = "2027.01.02. 01:00:00";
    const DiagnosisReport report = buildDiagnosisReport(input);
    EXPECT_EQ(report.title, "Diagnosztikai jelentés");
    EXPECT_EQ(field(report, "Dátum és idő:"), "2027.01.02. 01:00:00");
    for (const char* label : {"Alvázszám (VIN):", "Vezérlőegység:", "Kalibrációs azonosítók:", "Hibajelző lámpa (MIL):",
                              "Tárolt hibakódok száma:", "Motor:"}) {
        EXPECT_EQ(field(report, label), "–") << label;
    }
    // Without a diagnosis the freeze-frame title stands bare; once a code is known the title
    // carries it, as in "Rögzített adatok (freeze frame) – P0133".
    const std::vector<std::string> titles = {"Készenléti tesztek", "Tárolt hibakódok", "Függő hibakódok",
                                             "Végleges hibakódok", "Rögzített adatok (freeze frame)", "Élő adatok"};
    // A wrong count must stop the test here, since the loop below indexes the sections by the
    // number of titles.
    ASSERT_EQ(report.sections.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(report.sections[i].title, titles[i]);
        EXPECT_TRUE(report.sections[i].rows.empty()) << titles[i];
        EXPECT_EQ(report.sections[i].note, "–") << titles[i];
    }
}

// Builds a filled diagnosis afresh and returns it by value, so a test can change its own copy
// without touching another's.
VehicleDiagnosis bench() {
    VehicleDiagnosis v;
    v.vin.assign("WVWZZZ1JZXW000001");
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // E of Engine is one. The C after the degree byte further down is split off for the same
    // reason.
    v.ecuName.assign("ECM\x96" "EngineControl");  // a CP1250 dash among the vehicle's bytes
    v.calibrationIds.push_back(BoundedText<16>("CAL-ONE"));
    v.calibrationIds.push_back(BoundedText<16>("CAL-TWO"));
    v.statusKnown = true;
    v.mil = true;
    v.codeCount = 2;
    // The three monitors cover the wordings for complete, incomplete and unsupported. An empty
    // second status, the one for the current driving cycle, is drawn as "–".
    v.readiness.push_back({ReadinessMonitor::Misfire, MonitorStatus::Complete, MonitorStatus::Complete});
    v.readiness.push_back({ReadinessMonitor::Catalyst, MonitorStatus::Incomplete, std::nullopt});
    v.readiness.push_back({ReadinessMonitor::SecondaryAir, MonitorStatus::Unsupported, std::nullopt});
    v.freezeFrame.code = formatCode("0133");
    FreezeFrameValue rpm;
    rpm.pid = 0x0C;
    rpm.text.assign("2150");
    rpm.name = "Fordsz.";
    // The report drops the closing full stop and shows "Motor fordulatszám", whereas a short name
    // standing in for a missing description keeps its own, as "Tvíz." does.
    rpm.description = "Motor fordulatsz\xe1m.";  // the catalogue's CP1250
    rpm.unit = "1/min";
    v.freezeFrame.values.push_back(rpm);
    FreezeFrameValue coolant;
    coolant.pid = 0x05;
    coolant.text.assign("88");
    coolant.name = "Tv\xedz.";  // no description: the short name, as it is
    coolant.unit = "\xb0" "C";
    v.freezeFrame.values.push_back(coolant);
    return v;
}

TEST(DiagnosisReportBuilder, EveryPartFromTheDiagnosisReadingsAndLiveValues) {
    const VehicleDiagnosis vehicle = bench();
    TroubleCodeList list;
    CodeReadings readings;
    list.open();
    list.setAnsweringUnit(0x7E8);
    list.addCode("0133");
    list.addCode("1234");
    readings.keep(TroubleCodeKind::Stored, list);
    // The same list is opened again for the pending codes while the report must still show the two
    // stored ones, so what keep() took has to survive this reuse.
    list.open();
    // An answer without codes makes the reading known but empty, hence the note "Nincs hibakód".
    // Nothing is kept for the permanent kind, which therefore shows "–".
    list.answerCame();
    readings.keep(TroubleCodeKind::Pending, list);

    DiagnosisReportInput input;
    input.when = "2027.01.02. 01:00:00";
    input.vehicle = &vehicle;
    input.codes = &readings;
    input.liveValues = {{"Motor fordulatszám", "812", "1/min"}};
    const DiagnosisReport report = buildDiagnosisReport(input);

    EXPECT_EQ(field(report, "Alvázszám (VIN):"), "WVWZZZ1JZXW000001");
    EXPECT_EQ(field(report, "Vezérlőegység:"), "ECM–EngineControl");
    EXPECT_EQ(field(report, "Kalibrációs azonosítók:"), "CAL-ONE, CAL-TWO");
    EXPECT_EQ(field(report, "Hibajelző lámpa (MIL):"), "világít");
    EXPECT_EQ(field(report, "Tárolt hibakódok száma:"), "2");
    EXPECT_EQ(field(report, "Motor:"), "szikragyújtású (benzin)");

    // One section as it should come out. In the expected values a section with rows has an empty
    // note, and one without rows says why in its note.
    struct Expected {
        std::string title;
        std::vector<std::string> columns;
        Rows rows;
        std::string note;
    };
    const Expected expected[] = {
        {"Készenléti tesztek", {"Teszt", "Törlés óta", "Ebben a menetciklusban"},
         {{"Égéskimaradás", "kész", "kész"}, {"Katalizátor", "nem kész", "–"}, {"Szekunder levegő", "nem támogatott", "–"}},
         ""},
        {"Tárolt hibakódok", {"Kód", "Leírás", "Egység"},
         {{"P0133", "Lambdaszonda: lassú válasz (1. hengersor, 1. szonda)", "7E8"},
          {"P1234", "(nincs leírás – gyártóspecifikus kód)", "7E8"}},
         ""},
        {"Függő hibakódok", {"Kód", "Leírás", "Egység"}, {}, "Nincs hibakód"},
        {"Végleges hibakódok", {"Kód", "Leírás", "Egység"}, {}, "–"},  // not read
        {"Rögzített adatok (freeze frame) – P0133", {"Adat", "Érték", "Mértékegység"},
         {{"Motor fordulatszám", "2150", "1/min"}, {"Tvíz.", "88", "°C"}}, ""},
        {"Élő adatok", {"Adat", "Érték", "Mértékegység"}, {{"Motor fordulatszám", "812", "1/min"}}, ""},
    };
    ASSERT_EQ(report.sections.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Section& s = report.sections[i];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(s.title, expected[i].title);
        EXPECT_EQ(s.columns, expected[i].columns);
        EXPECT_EQ(s.rows, expected[i].rows);
        EXPECT_EQ(s.note, expected[i].note);
    }
}

TEST(DiagnosisReportBuilder, MilOffADieselAndAStatusNotYetRead) {
    VehicleDiagnosis vehicle = bench();
    vehicle.mil = false;
    DiagnosisReportInput input;
    // The input holds the address, so each later change to vehicle shows in the next report
    // without being set again; vehicle must outlive those calls.
    input.vehicle = &vehicle;
    vehicle.compressionIgnition = true;
    EXPECT_EQ(field(buildDiagnosisReport(input), "Hibajelző lámpa (MIL):"), "nem világít");
    EXPECT_EQ(field(buildDiagnosisReport(input), "Motor:"), "kompressziós gyújtású (dízel)");
    vehicle.statusKnown = false;  // no PID 01 answer: the flag says nothing
    EXPECT_EQ(field(buildDiagnosisReport(input), "Hibajelző lámpa (MIL):"), "–");
    // codeCount is still 2 and compressionIgnition still true here, yet both fields fall back to
    // "–": statusKnown rules all three fields.
    EXPECT_EQ(field(buildDiagnosisReport(input), "Tárolt hibakódok száma:"), "–");
    EXPECT_EQ(field(buildDiagnosisReport(input), "Motor:"), "–");
}

// The OBD rows' values as the window shows them: rows with a PID, in row order,
// the catalogue's description and unit, "-" while cursor A shows no answer.
TEST(DiagnosisReportBuilder, LiveValuesAreTheRowsShown) {
    auto channels = std::make_unique<std::array<OBDChannel, 8>>();
    ObdRowSet rows(*channels);
    const std::array<ObdPidItem, kObdDataBlockPairs> block{{{0x0C, 0}, {0x05, 0}}};
    ASSERT_EQ(rows.applyDataBlock(block), 2);
    const std::vector<ReportLiveValue> values = shownLiveValues(rows);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "Motor fordulatszám");
    // No answer was added to the channels, so the value is the rows' plain hyphen, not the longer
    // "–" that the report uses for what it lacks.
    EXPECT_EQ(values[0].value, "-");
    EXPECT_EQ(values[0].unit, "1/min");
    EXPECT_EQ(values[1].name, "Hűtővíz hőmérséklet");
    EXPECT_EQ(values[1].unit, "°C");
}

}  // namespace
}  // namespace kvx
