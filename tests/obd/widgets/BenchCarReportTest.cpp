// The report of the simulated bench car, read as the program reads it: the
// real link thread over the stand-in, each code list, the readiness, the
// identity and the freeze frame asked for in turn, then "Jelentés mentése..."'s
// save answered through the prompt layer, and the PDF read back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <string>
#include <vector>

#include "../ObdLinkRig.h"
#include "obd/DiagnosisReportSource.h"
#include "obd/VehicleDiagnosis.h"
#include "obd/widgets/DiagnosisReportActions.h"
#include "simulator/Scenario.h"
#include "support/ScratchFolder.h"

namespace kvx::test {
namespace {

// Lets the report read the session's diagnosis in place: the pointer leads to the live object, so
// readings made after setSource are seen too. It holds only a reference, so the session must
// outlive it.
class SessionSource final : public DiagnosisReportSource {
public:
    explicit SessionSource(ObdSession& session) : mSession(session) {}
    const VehicleDiagnosis* vehicleDiagnosis() const override { return &mSession.diagnosis(); }
    std::vector<ReportLiveValue> liveValues() const override { return {}; }

private:
    ObdSession& mSession;
};

std::string output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that does not start, runs past 30 seconds or exits with an error gives an empty
    // string, which then fails the searches in the text.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

TEST(BenchCarReport, EveryPartTheStandInAnsweredIsInTheSavedReport) {
    ObdLinkRig rig;
    rig.logger->setScenario(sim::Scenario::benchCar());
    ASSERT_TRUE(rig.connect());
    ObdSession& session = rig.session;
    ObdInterfaceModel& model = session.model();
    // Each request waited for as the link thread answers it, a pause on the link's tick.
    const auto answered = [&](int prompts) {
        // The prompt count alone is not enough: the last prompt may be counted while the link or
        // the model is still finishing the request.
        return rig.pumpPausing(
            [&] { return rig.handler.prompts.load() >= prompts && rig.linkIdle() && !model.busy(); });
    };
    session.controller().connectVehicle();
    ASSERT_TRUE(answered(5));

    DiagnosisReportActions report(rig.prompts, session.troubleCodes());
    SessionSource source(session);
    report.setSource(&source);
    TroubleCodeList& codes = session.troubleCodes();
    const auto read = [&](void (COBDInterface::*request)(), int requests, std::optional<TroubleCodeKind> kind) {
        codes.open();
        // Taken before the request is queued, because the link thread may answer at once; a later
        // count could include those prompts and wait for too many. With 5 handled and 2 requests,
        // the wait is for 7.
        const int before = rig.handler.prompts.load();
        (session.controller().*request)();
        EXPECT_TRUE(answered(before + requests));
        // Only the three code lists are kept in the report, and while the list is still open. The
        // readiness, identity and freeze frame pass no kind; the session's diagnosis is there for
        // the report through the source.
        if (kind) report.keepReading(*kind);
        codes.close();
    };
    read(&COBDInterface::readStoredCodes, 2, TroubleCodeKind::Stored);
    read(&COBDInterface::readPendingCodes, 1, TroubleCodeKind::Pending);
    read(&COBDInterface::readPermanentCodes, 1, TroubleCodeKind::Permanent);
    read(&COBDInterface::readReadiness, 2, std::nullopt);
    read(&COBDInterface::readVehicleInfo, 4, std::nullopt);
    read(&COBDInterface::readFreezeFrame, 2, std::nullopt);

    // The content, as a tool would take it.
    const DiagnosisReport content = report.report();
    EXPECT_EQ(content.fields[1].value, "WKX4100BNC1234567");
    EXPECT_EQ(content.fields[2].value, "ECM-EngineControl");
    EXPECT_EQ(content.fields[3].value, "KVXSIM-ECM-0133");
    EXPECT_EQ(content.fields[4].value, "világít");
    // The sections are reached by position below, so a wrong count must stop the test before the
    // indexing.
    ASSERT_EQ(content.sections.size(), 6u);
    const DiagnosisReport::Section& readiness = content.sections[0];
    ASSERT_FALSE(readiness.rows.empty());
    EXPECT_EQ(readiness.rows[0], (std::vector<std::string>{"Égéskimaradás", "kész", "kész"}));
    EXPECT_EQ(readiness.rows[3], (std::vector<std::string>{"Katalizátor", "nem kész", "nem kész"}));
    // Stored and permanent codes expect this same single row; comparing the whole list also rules
    // out any further code.
    const std::vector<std::string> p0133 = {"P0133", "Lambdaszonda: lassú válasz (1. hengersor, 1. szonda)", "–"};
    EXPECT_EQ(content.sections[1].rows, std::vector<std::vector<std::string>>{p0133});  // stored
    ASSERT_EQ(content.sections[2].rows.size(), 1u);                                     // pending
    EXPECT_EQ(content.sections[2].rows[0][0], "P0171");
    EXPECT_EQ(content.sections[3].rows, std::vector<std::vector<std::string>>{p0133});  // permanent
    EXPECT_EQ(content.sections[4].title, "Rögzített adatok (freeze frame) – P0133");
    EXPECT_FALSE(content.sections[4].rows.empty());

    // The PDF "Jelentés mentése..." writes.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    ScratchFolder folder("bench-report");
    const std::string pdf = folder.file("bench.pdf");
    // The answer is queued first, as savePdf asks for the file name through these prompts.
    rig.prompts.answerNextFile(pdf);
    report.savePdf();
    // The last "-" sends the text to standard output, and -layout keeps the page's arrangement, so
    // a phrase printed on one line can be found whole.
    const std::string text = output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    for (const char* expected : {"WKX4100BNC1234567", "Katalizátor", "P0133", "P0171", "Keverék túl szegény (1. hengersor)",
                                 "Rögzített adatok (freeze frame) – P0133", "2150"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    const QByteArray shots = qgetenv("KVX_SHOTS_DIR");
    if (!shots.isEmpty()) {
        std::filesystem::create_directories(shots.toStdString());
        // Without overwrite_existing a second run into the same folder would throw.
        std::filesystem::copy_file(pdf, std::filesystem::path(shots.toStdString()) / "bench-report.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace kvx::test
