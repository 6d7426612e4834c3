/*
 * Gathers what is known about the vehicle into a report made purely of text, ready to be drawn or
 * written elsewhere. buildDiagnosisReport() fills the head and then appends one section per topic,
 * each made by its own helper from the input. Missing data never drops a field or a section: an
 * empty field gets a dash, and a section without rows gets a note. Vehicle and catalogue texts are
 * converted from Windows-1250 on the way in, while the labels written here are used as they stand.
 * shownLiveValues() is a separate step that takes a snapshot of the live rows in the form the
 * input expects.
 */
#include "obd/DiagnosisReportBuilder.h"

#include "dtc/CodeReadings.h"
#include "dtc/EcuText.h"
#include "obd/ObdRowSet.h"
#include "obd/VehicleDiagnosis.h"
#include "platform/Cp1250.h"

namespace kvx {

namespace {

using Section = DiagnosisReport::Section;

// Emptiness is the sign for "unknown" in this code, so helpers leave a string empty and let this
// function put in the dash.
std::string orNothing(std::string text) { return text.empty() ? std::string(report::kNothing) : text; }

// A catalogue description without the full stop it ends in.
std::string catalogueText(std::string_view cp1250) {
    while (!cp1250.empty() && (cp1250.back() == '.' || cp1250.back() == ' ')) cp1250.remove_suffix(1);
    // The trimming works on the Windows-1250 bytes, before conversion. A run of dots and spaces
    // goes as a whole, so "Speed. ." becomes "Speed".
    return cp1250ToUtf8(cp1250);
}

void addHead(DiagnosisReport& out, const DiagnosisReportInput& input) {
    const VehicleDiagnosis* vehicle = input.vehicle;
    // These stay empty unless the vehicle supplies them, and the field list below turns empty ones
    // into dashes.
    std::string calibrationIds;
    std::string mil;
    std::string codeCount;
    std::string engine;
    if (vehicle) {
        for (const auto& id : vehicle->calibrationIds.view()) {
            if (!calibrationIds.empty()) calibrationIds += ", ";
            calibrationIds += cp1250ToUtf8(id.view());
        }
        // Until the status is known, the lamp, the count and the engine kind have no meaning, so
        // all three are left empty. A known count of zero shows "0", not a dash.
        if (vehicle->statusKnown) {
            mil = vehicle->mil ? "világít" : "nem világít";
            codeCount = std::to_string(vehicle->codeCount);
            engine = vehicle->compressionIgnition ? "kompressziós gyújtású (dízel)" : "szikragyújtású (benzin)";
        }
    }
    // The assignment replaces the whole list, and the order here is the order of the fields in the
    // report.
    out.fields = {
        {"Dátum és idő:", orNothing(input.when)},
        {"Alvázszám (VIN):", orNothing(vehicle ? cp1250ToUtf8(vehicle->vin.view()) : std::string())},
        {"Vezérlőegység:", orNothing(vehicle ? cp1250ToUtf8(vehicle->ecuName.view()) : std::string())},
        {"Kalibrációs azonosítók:", orNothing(calibrationIds)},
        {"Hibajelző lámpa (MIL):", orNothing(mil)},
        {"Tárolt hibakódok száma:", orNothing(codeCount)},
        {"Motor:", orNothing(engine)},
    };
}

Section readinessSection(const VehicleDiagnosis* vehicle) {
    // The initialiser follows the member order of Section: title, headings, rows, note. Rows added
    // later need one cell for each of the three headings.
    Section section{"Készenléti tesztek", {"Teszt", "Törlés óta", "Ebben a menetciklusban"}, {}, {}};
    if (vehicle) {
        for (const ReadinessRow& row : vehicle->readiness.view()) {
            // A monitor without a result for this driving cycle gets a dash in the last cell,
            // which keeps the row at three cells.
            section.rows.push_back({std::string(readiness::monitorLabel(row.monitor)),
                                    std::string(readiness::statusLabel(row.status)),
                                    row.thisCycle ? std::string(readiness::statusLabel(*row.thisCycle))
                                                  : std::string(report::kNothing)});
        }
    }
    if (section.rows.empty()) section.note = report::kNothing;
    return section;
}

std::string_view listTitle(TroubleCodeKind kind) {
    switch (kind) {
    case TroubleCodeKind::Pending: return "Függő hibakódok";
    case TroubleCodeKind::Permanent: return "Végleges hibakódok";
    // Stored leaves the switch for the return below, which also gives any other value a title.
    // Without a default label, compilers can warn when a new kind is not handled.
    case TroubleCodeKind::Stored: break;
    }
    return "Tárolt hibakódok";
}

Section codeSection(TroubleCodeKind kind, const CodeReadings* codes) {
    Section section{std::string(listTitle(kind)), {"Kód", "Leírás", "Egység"}, {}, {}};
    // A missing reading and an empty one are different results. Without a reading the note is a
    // dash; a list that was read but holds no codes says "Nincs hibakód", which tells the user
    // that the vehicle reported none.
    const auto reading = codes ? codes->reading(kind) : std::nullopt;
    if (!reading) {
        section.note = report::kNothing;  // not read in this run
        return section;
    }
    for (const TroubleCodeRow& row : *reading) {
        const EcuText ecu = ecuText(row.ecu);
        section.rows.push_back({std::string(row.code.view()), cp1250ToUtf8(trimmedDescription(row.description)),
                                orNothing(std::string(ecu.view()))});
    }
    if (section.rows.empty()) section.note = "Nincs hibakód";
    return section;
}

Section freezeFrameSection(const VehicleDiagnosis* vehicle) {
    Section section{"Rögzített adatok (freeze frame)", {"Adat", "Érték", "Mértékegység"}, {}, {}};
    // Values are listed only when the frame has a code, since the code is what the frame belongs
    // to. With a code but no values, the title still names the code and the note shows a dash.
    if (vehicle && vehicle->freezeFrame.code) {
        section.title += " – " + std::string(vehicle->freezeFrame.code->view());
        for (const FreezeFrameValue& value : vehicle->freezeFrame.values.view()) {
            // The description where the catalogue has one; the short name keeps its abbreviating dot.
            const std::string name = value.description.empty() ? cp1250ToUtf8(value.name) : catalogueText(value.description);
            section.rows.push_back({name, cp1250ToUtf8(value.text.view()), cp1250ToUtf8(value.unit)});
        }
    }
    if (section.rows.empty()) section.note = report::kNothing;
    return section;
}

Section liveSection(const std::vector<ReportLiveValue>& values) {
    Section section{"Élő adatok", {"Adat", "Érték", "Mértékegység"}, {}, {}};
    // These texts are already UTF-8, so they are copied without conversion.
    for (const ReportLiveValue& value : values) section.rows.push_back({value.name, value.value, value.unit});
    if (section.rows.empty()) section.note = report::kNothing;
    return section;
}

}  // namespace

// The report has six sections in a fixed order whatever the input holds: readiness, three code
// lists, freeze frame, live values.
DiagnosisReport buildDiagnosisReport(const DiagnosisReportInput& input) {
    DiagnosisReport out;
    out.title = "Diagnosztikai jelentés";
    addHead(out, input);
    out.sections.push_back(readinessSection(input.vehicle));
    for (TroubleCodeKind kind : {TroubleCodeKind::Stored, TroubleCodeKind::Pending, TroubleCodeKind::Permanent}) {
        out.sections.push_back(codeSection(kind, input.codes));
    }
    out.sections.push_back(freezeFrameSection(input.vehicle));
    out.sections.push_back(liveSection(input.liveValues));
    return out;
}

std::vector<ReportLiveValue> shownLiveValues(ObdRowSet& rows) {
    std::vector<ReportLiveValue> values;
    for (std::size_t k = 0; k < ObdRowSet::kRows; ++k) {
        const OBDChannel& row = rows.row(k);
        // Rows that show nothing are skipped, so the result can be shorter than kRows or empty.
        if (!row.shows()) continue;
        const ObdPanelDefinition& definition = row.definition();
        const ObdDecodedValue shown = obdvalue::cursorValue(row);
        // The strings are converted copies, so the report keeps its values when the rows change
        // later.
        values.push_back({catalogueText(obdText(definition.description)), cp1250ToUtf8(shown.textView()),
                          cp1250ToUtf8(obdText(definition.unit))});
    }
    return values;
}

}  // namespace kvx
