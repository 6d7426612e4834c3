// The diagnosis report as the user gets it: "Nyomtat" in the code list and
// "Jelentés mentése..." on the control panel, each answered through the prompt
// layer with a PDF file, which is then read back with poppler's tools: one
// page, and the codes, their descriptions and the vehicle's data in its text.
#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "device/DeviceLink.h"
#include "dtc/TroubleCodeList.h"
#include "dtc/widgets/CDTC_Display.h"
#include "obd/DiagnosisReportSource.h"
#include "obd/ObdSession.h"
#include "obd/VehicleDiagnosis.h"
#include "obd/widgets/COBDCmdDlg.h"
#include "obd/widgets/DiagnosisReportActions.h"
#include "platform/TickSource.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/RecordingEvents.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

// Two readings give the same 0, so an interval taken from this clock is 0 however long the test
// runs.
class StoppedClock final : public TickSource {
public:
    std::uint32_t now() override { return 0; }
};

// A main window's part of the report: a vehicle that answered, one live value.
class BenchCar final : public DiagnosisReportSource {
public:
    // The values are picked so that the report's text can be searched for them: mil gives
    // "világít", the incomplete catalyst monitor "Katalizátor" and "nem kész", the freeze frame
    // its P0133 heading and the 2150. codeCount is set on its own; it is not derived from the
    // codes the tests feed in.
    BenchCar() {
        mVehicle.vin.assign("WVWZZZ1JZXW000001");
        mVehicle.ecuName.assign("ECM-EngineControl");
        mVehicle.statusKnown = true;
        mVehicle.mil = true;
        mVehicle.codeCount = 2;
        mVehicle.readiness.push_back({ReadinessMonitor::Catalyst, MonitorStatus::Incomplete, std::nullopt});
        mVehicle.freezeFrame.code = formatCode("0133");
        FreezeFrameValue rpm;
        rpm.text.assign("2150");
        rpm.name = "Fordsz.";
        rpm.unit = "1/min";
        mVehicle.freezeFrame.values.push_back(rpm);
    }
    const VehicleDiagnosis* vehicleDiagnosis() const override { return &mVehicle; }
    std::vector<ReportLiveValue> liveValues() const override { return {{"Hűtővíz hőmérséklet", "88", "°C"}}; }

private:
    VehicleDiagnosis mVehicle;
};

// What poppler reads from a PDF: its page count and its text (empty when the
// tools are missing, which skips the test).
struct PdfContent {
    // Stays 0 when pdfinfo gives nothing, so an unreadable PDF cannot pass the one-page check.
    int pages = 0;
    std::string text;
};

// Gives the program's standard output, or an empty string when it does not start, takes longer
// than 30 s or exits with a code other than 0. The caller cannot tell these cases apart.
std::string run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

PdfContent readPdf(const std::string& path) {
    PdfContent content;
    const std::string info = run(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    const std::size_t at = info.find("Pages:");
    // pdfinfo writes a line such as "Pages:   1". Skipping the 6 characters of "Pages:" leaves
    // stoi the blanks, which it passes over, and the number, after which it stops at the line's
    // end.
    if (at != std::string::npos) content.pages = std::stoi(info.substr(at + 6));
    // The last "-" sends the text to standard output, where run() collects it, instead of to a
    // file beside the PDF.
    content.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
    return content;
}

bool popplerMissing() {
    return QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The PDF kept for a look when the test run names a folder for pictures.
void keepForLooking(const std::string& path, const char* name) {
    const QByteArray dir = qgetenv("KVX_SHOTS_DIR");
    if (dir.isEmpty()) return;
    // A folder that is already there is accepted, and overwrite_existing lets a later run replace
    // its earlier copy; without it copy_file would throw on the second run.
    std::filesystem::create_directories(dir.toStdString());
    std::filesystem::copy_file(path, std::filesystem::path(dir.toStdString()) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

class DiagnosisReportTest : public ::testing::Test {
protected:
    // The device is detected before its pipes are opened, and the panel is exposed before a test
    // sends it mouse clicks. The checks are EXPECTs because an ASSERT returns from its function
    // and so cannot stand in a constructor.
    DiagnosisReportTest() {
        EXPECT_TRUE(link.detectDevice());
        EXPECT_EQ(link.openPipes(), DeviceLink::kOpened);
        session.setPanelListener(&panel);
        panel.setReportSource(&car);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        session.model().setBusy(false);
        // In the standard's bit order PID 01 is the highest bit and PID 20 the lowest, so
        // 0xFFFFFFFE reports 01 to 1F as supported and 20 as not.
        session.model().supportedPids01To20(0xFFFFFFFE);
    }
    // The panel is declared after the session and so destroyed before it; the session must let go
    // of the pointer first.
    ~DiagnosisReportTest() override { session.setPanelListener(nullptr); }

    // Searches all descendants by object name, not by caption, so a reworded button is still
    // found.
    QPushButton* button(QWidget& in, const char* name) {
        auto* b = in.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    // A reading through the panel's button, answered with `lines`; `inList` runs while the list is shown.
    void readCodes(const char* panelButton, std::vector<std::string> lines, std::function<void()> inList = {}) {
        // A failure here returns from readCodes only; the calling test goes on with its next line.
        ASSERT_TRUE(button(panel, panelButton)->isEnabled()) << panelButton;
        CDTC_Display& list = panel.troubleCodeDialog();
        // Must be set up before the click below: that click does not return while the list is
        // open, so the answer has to come from inside it.
        test::whenShown(&list, [this, &list, lines = std::move(lines), inList = std::move(inList)] {
            for (const std::string& line : lines) session.onLine(line);
            session.onPrompt();  // the interpreter is ready again
            // Runs after the reading is complete and before OK closes the list, so a click on the
            // list's print button finds the codes already there.
            if (inList) inList();
            QTest::mouseClick(button(list, "troubleCodeOk"), Qt::LeftButton);
        });
        QTest::mouseClick(button(panel, panelButton), Qt::LeftButton);  // returns when the list is closed
    }

    // The order of the members matters: the backend takes the logger, the link the backend and the
    // prompts, the session the link, and the panel parts of the session. A member moved above one
    // it takes would receive an object not yet constructed.
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    sim::SimulatedBackend backend{logger};
    ScriptedPrompts prompts;
    DeviceLink link{backend, prompts};
    test::RecordingEvents events;
    StoppedClock clock;
    ObdSession session{link, prompts, events, clock};
    COBDCmdDlg panel{COBDCmdDlg::Parts{session.model(), session.controller(), session.troubleCodes(), prompts, events}};
    BenchCar car;
    test::ScratchFolder folder{"report"};
};

TEST_F(DiagnosisReportTest, NyomtatPrintsTheOnePageReportToThePdfTheDialogAnswered) {
    if (popplerMissing()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";
    const std::string pdf = folder.file("jelentes.pdf");
    EXPECT_TRUE(button(panel.troubleCodeDialog(), "troubleCodePrint")->isEnabled());
    // 47 answers the request for pending codes, and three 00 00 pairs mean there are none. This is
    // what puts "Nincs hibakód" under "Függő hibakódok" in the report.
    readCodes("obdReadPending", {"47 00 00 00 00 00 00 \r\n"});
    // The answer is queued before the reading, because the print prompt comes up inside readCodes.
    prompts.answerNextPrint(PrintTarget{"", pdf, 1});
    // Each pair of bytes after 43 is one code, its top two bits giving the letter: 01 33 is P0133,
    // 02 44 is P0244, and C1 00 has the bits 11 for U and leaves 0100, so U0100. The 00 00 pair is
    // padding and 12 34 is P1234, a code without a description.
    readCodes("obdReadStored", {"43 01 33 02 44 00 00 \r\n", "43 01 28 C1 00 12 34 \r\n"},
              [&] { QTest::mouseClick(button(panel.troubleCodeDialog(), "troubleCodePrint"), Qt::LeftButton); });

    const std::vector<ScriptedPrompts::Shown> shown = prompts.shown();
    // One prompt also means that no error message followed the print dialog; the check is fatal
    // because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ScriptedPrompts::Shown::Kind::Print);
    EXPECT_EQ(shown[0].text, "Diagnosztikai jelentés");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    keepForLooking(pdf, "report.pdf");
    const PdfContent content = readPdf(pdf);
    EXPECT_EQ(content.pages, 1);
    for (const char* expected : {
             "Diagnosztikai jelentés", "WVWZZZ1JZXW000001", "ECM-EngineControl", "világít",
             "Készenléti tesztek", "Katalizátor", "nem kész",
             "Tárolt hibakódok", "P0133", "Lambdaszonda: lassú válasz (1. hengersor, 1. szonda)",
             "P0244", "P0128", "Termosztát: a hűtőfolyadék hőmérséklete a szabályozási hőmérséklet alatt",
             "U0100", "Kommunikáció megszakadt: motorvezérlő egység (ECM/PCM) A",
             "P1234", "(nincs leírás – gyártóspecifikus kód)",
             "Függő hibakódok", "Nincs hibakód",
             "Rögzített adatok (freeze frame) – P0133", "2150", "Élő adatok", "Hűtővíz hőmérséklet"}) {
        EXPECT_NE(content.text.find(expected), std::string::npos) << expected << "\n" << content.text;
    }
}

// The panel's button saves the same report, also one page when the lists are long.
TEST_F(DiagnosisReportTest, JelentesMenteseSavesOnePageAlsoForALongList) {
    if (popplerMissing()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";
    std::vector<std::string> lines;
    // The decimal counters are written as hex digits, so they read as codes directly: n = 0 gives
    // P0110, P0111 and P0112, and n = 57 ends with P0169. That makes 20 lines of three codes.
    for (int n = 0; n < 60; n += 3) {
        char line[40];
        std::snprintf(line, sizeof line, "43 01 %02d 01 %02d 01 %02d \r\n", 10 + n, 11 + n, 12 + n);
        lines.emplace_back(line);
    }
    readCodes("obdReadStored", lines);
    const std::string pdf = folder.file("hosszu.pdf");
    prompts.answerNextFile(pdf);
    QTest::mouseClick(button(panel, "obdSaveReport"), Qt::LeftButton);

    const std::vector<ScriptedPrompts::Shown> shown = prompts.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ScriptedPrompts::Shown::Kind::File);
    EXPECT_EQ(shown[0].file.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(shown[0].file.title, "Jelentés mentése");
    EXPECT_EQ(shown[0].file.defaultSuffix, "pdf");
    keepForLooking(pdf, "report-long.pdf");
    const PdfContent content = readPdf(pdf);
    EXPECT_EQ(content.pages, 1);
    // Finding the first and the last code shows that the list was fitted to the page and not cut
    // off at its end.
    EXPECT_NE(content.text.find("P0110"), std::string::npos);
    EXPECT_NE(content.text.find("P0169"), std::string::npos);  // the last of the sixty
    EXPECT_EQ(button(panel, "obdSaveReport")->text(), QStringLiteral("Jelentés mentése..."));
}

TEST_F(DiagnosisReportTest, CancelledDialogsWriteNothingAndAFailedWriteSaysSo) {
    // std::nullopt stands for a dialog the user cancelled.
    prompts.answerNextFile(std::nullopt);
    QTest::mouseClick(button(panel, "obdSaveReport"), Qt::LeftButton);
    prompts.answerNextPrint(std::nullopt);
    readCodes("obdReadStored", {"43 01 33 00 00 00 00 \r\n"},
              [&] { QTest::mouseClick(button(panel.troubleCodeDialog(), "troubleCodePrint"), Qt::LeftButton); });
    // Checked after both cancelled dialogs, so neither the save nor the print path may have
    // created even an empty file.
    EXPECT_EQ(folder.entries(), 0u);
    EXPECT_TRUE(prompts.messageTexts().empty());

    // The parent folder does not exist, so the file cannot be created and the write fails after
    // the dialog was answered.
    prompts.answerNextFile(folder.file("no-such-folder/jelentes.pdf"));
    QTest::mouseClick(button(panel, "obdSaveReport"), Qt::LeftButton);
    // The list was empty just before, so this one message comes from the failed save.
    EXPECT_EQ(prompts.messageTexts(), (std::vector<std::string>{DiagnosisReportActions::kSaveFailed}));
    EXPECT_EQ(prompts.shown().back().icon, MessageIcon::Error);
}

}  // namespace
}  // namespace kvx
