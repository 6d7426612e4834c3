/*
 * Holds the texts of the program's commands, the layout of its menus and toolbar, and the wording
 * of the window title. CMainFrame first makes one QAction from each row of the table, then walks
 * the menu and toolbar lists and looks the listed ids up among those actions. A listed id without
 * a row therefore makes that lookup, done with at(), throw while the window is being built. The
 * arrays have static storage, so the spans and pointers handed out stay valid for the whole run
 * and nobody has to free them.
 */
#include "app/CommandTable.h"

#include <algorithm>
#include <array>

namespace kvx {

namespace {

using namespace cmd;

// In a menu text "&" marks the mnemonic letter, so a literal ampersand would have to be written
// "&&". What follows "\t" is only displayed beside the item: "\tCtrl+Z" binds no key by itself.
// Ids must be unique, because findCommand stops at the first match while the window keeps the
// action it made last. The order of the rows places nothing in the menus; the lists below do that.
constexpr CommandInfo kCommands[] = {
    // File
    {kNewMeasurement, "&Új mérés", "Összes adat törlése és új mérés indítása", "Új mérés"},
    {kOpen, "Meg&nyitás...", "Megnyitás", "Megnyitás"},
    {kClose, "Be&zárás", "Fájl bezárása", "Fájl bezárása"},
    {kSave, "&Mentés...", "Mentés", "Mentés"},
    {kExport, "Exportálás…", "A felvétel exportálása CSV vagy sigrok fájlba", "Exportálás"},
    {kSaveImage, "Kép mentése…", "A grafikon mentése PNG vagy SVG képként", "Kép mentése"},
    {kPrint, "Nyomtatás…", "A grafikon nyomtatása", "Nyomtatás"},
    {kSavePdf, "PDF-be mentés", "A grafikon mentése PDF fájlba", "PDF-be mentés"},
    {kSettings, "Beállítások...", "Beállítások megjelenítése", "Beállítások"},
    {kExit, "&Kilépés", "Kilépés a programból", "Kilépés"},
    // Edit
    {kUndo, "&Visszavonás\tCtrl+Z", "Az utolsó művelet visszavonása", "Visszavonás"},
    {kCut, "&Kivágás\tCtrl+X", "A kijelölés kivágása és vágólapra helyezése", "Kivágás"},
    {kCopy, "&Másolás\tCtrl+C", "A kijelölés másolása a vágólapra", "Másolás"},
    {kPaste, "&Beillesztés\tCtrl+V", "A vágólap tartalmának beillesztése", "Beillesztés"},
    // KVX-4100
    {kConnect, "Kapcsolódás", "Kapcsolódás az interfészhez", "Kapcsolódás"},
    {kDisconnect, "Kapcsolat bontása", "Kapcsolat bontása az interfésszel.", "Kapcsolat bontása"},
    {kChannels1, "1 csatornás üzemmód", "1 csatornás üzemmód", "1 csatornás üzemmód"},
    {kChannels2, "2 csatornás üzemmód", "2 csatornás üzemmód", "2 csatornás üzemmód"},
    {kChannels4, "4 csatornás üzemmód", "4 csatornás üzemmód", "4 csatornás üzemmód"},
    {kChannels8, "8 csatornás üzemmód", "8 csatornás üzemmód", "8 csatornás üzemmód"},
    {kStart, "START", "Mérés indítása", "Mérés indítása"},
    {kRecord, "Rögzítés", "Rögzítés indítása", "Rögzítés indítása"},
    {kStop, "STOP", "STOP", "STOP"},
    // OBD
    {kObdInterface, "OBD interfész kezelése", "OBD Interfész kezelése", "OBD Interfész kezelése."},
    {kResetReader, "Olvasó alaphelyzetbe állítása", "Az OBD olvasó alaphelyzetbe állítása", "Olvasó alaphelyzetbe állítása"},
    {kObdEcuStart, "OBD<->ECU kapcsolat indítása", "Az OBD és az ECU közötti kapcsolat indítása", "OBD<->ECU kapcsolat indítása"},
    {kObdEcuStop, "OBD<->ECU kapcsolat leállítása", "Az OBD és az ECU közötti kapcsolat leállítása", "OBD<->ECU kapcsolat leállítása"},
    {kReadDtcCountRi, "Hibakódok száma + RI olvasása", "A tárolt hibakódok számának és a RI állapotának olvasása", "Hibakódok száma + RI olvasása"},
    {kReadDtcMode3, "Hibakódok olvasása Mode 3", "Tárolt hibakódok olvasása (Mode 3)", "Hibakódok olvasása Mode 3"},
    {kReadDtcMode7, "Hibakódok olvasása Mode 7", "Függő (még nem megerősített) hibakódok olvasása (Mode 7)", "Hibakódok olvasása Mode 7"},
    {kClearDtc, "Hibakódok törlése", "A tárolt hibakódok törlése", "Hibakódok törlése"},
    // View
    {kToolbar, "&Eszköztár", "Az eszköztár megjelenítése vagy elrejtése", "Eszköztár be/ki"},
    {kStatusBar, "Á&llapotsor", "Az állapotsor megjelenítése vagy elrejtése", "Állapotsor be/ki"},
    {kDefaultView, "Default View", "Alapértelmezett színek és pozíciók beállítása",
     "Alapértelmezett színek és pozíciók beállítása"},
    {kStartPicture, "Kezdőkép", "Bejelentkező képernyő", "Bejelentkező képernyő megjelenítése."},
    {kTimeGraph, "Idő grafikon", "Idő alapú megjelenítés", "Idő alapú megjelenítés"},
    {kCursor, "Kurzor", "Kurzorok be/ki", "Kurzorok megjelenítése/elrejtése."},
    {kDots, "Raszteres", "Pontok összekötése be/ki", "A mintákat összekötő vonalak be/ki kapcsolása."},
    {kTrigger, "Trigger", "Trigger", "Trigger"},
    {kMeasurements, "Mérések", "Automatikus mérések be/ki", "Automatikus mérések megjelenítése/elrejtése."},
    {kReference, "Referencia", "Ismert jó jelalakok a csatornák alatt", "Referencia"},
    {kMathChannel, "Matematikai csatorna", "Egy vagy két csatornából számolt görbe beállítása",
     "Matematikai csatorna"},
    // Help
    {kDriverVersion, "Meghajtó verzió", "A meghajtó verziójának lekérdezése", "Meghajtó verzió"},
    {kSerialNumber, "Interfész sorozatszáma", "Interfész sorozatszámának lekérdezése.", "Interfész sorozatszáma"},
    {kFirmwareVersion, "Interfész program verzió", "Interfész program verziójának lekérdezése",
     "Interfész program verzió"},
    {kAbout, "KVX-4100 Data Logger &névjegye",
     "A program adatainak, verziószámának és szerzői jogának megjelenítése", "Névjegy"},
};

// A menu list can mix the two placeholder ids with real commands, as createMenus tests for the
// placeholders before it looks up an action. Here kRecentFilesMenu puts the submenu between Open
// and Close without needing a row in kCommands.
constexpr CommandId kFileItems[] = {kNewMeasurement, kOpen,   kRecentFilesMenu, kClose,     kSeparator, kSave,
                                    kExport,         kSaveImage, kSeparator,     kPrint,     kSavePdf,
                                    kSeparator,      kSettings,  kSeparator,     kExit};
constexpr CommandId kEditItems[] = {kUndo, kSeparator, kCut, kCopy, kPaste};
constexpr CommandId kDeviceItems[] = {kConnect, kDisconnect, kSeparator, kChannels1, kChannels2, kChannels4,
                                      kChannels8, kSeparator, kStart, kRecord, kStop};
constexpr CommandId kObdItems[] = {kObdInterface, kResetReader, kSeparator, kObdEcuStart, kObdEcuStop,
                                   kReadDtcCountRi, kReadDtcMode3, kReadDtcMode7, kSeparator, kClearDtc};
constexpr CommandId kViewItems[] = {kToolbar, kStatusBar, kDefaultView, kSeparator, kStartPicture,
                                    kTimeGraph, kSeparator, kCursor, kMeasurements, kDots, kTrigger, kReference,
                                    kMathChannel};
constexpr CommandId kHelpItems[] = {kDriverVersion, kSerialNumber, kFirmwareVersion, kSeparator, kAbout};

// Each list converts to a span that carries its length, so adding an id to a list needs no change
// here. A new menu needs its list declared above this point.
constexpr MenuDefinition kMenu[] = {
    {"&Fájl", kFileItems},  {"S&zerkesztés", kEditItems}, {"KVX-4100", kDeviceItems},
    {"OBD", kObdItems},     {"&Nézet", kViewItems},      {"&Súgó", kHelpItems},
};

// Only kSeparator is special on the toolbar; kRecentFilesMenu would be looked up as a command
// there. The buttons show icons only, so a command added here also needs its case in toolBarIcon
// of CMainFrame.cpp.
constexpr CommandId kToolBar[] = {kNewMeasurement, kOpen,      kClose,      kSave,      kSeparator, kConnect,
                                  kDisconnect,     kSeparator, kChannels1,  kChannels2, kChannels4, kChannels8,
                                  kSeparator,      kTrigger,   kSeparator,  kStart,     kRecord,    kStop,
                                  kSeparator,      kCursor,    kMeasurements, kDots,    kSeparator, kObdInterface};

}  // namespace

std::span<const CommandInfo> commandTable() { return kCommands; }

const CommandInfo* findCommand(CommandId id) {
    // The scan does not rely on the rows being sorted by id. On an array std::begin yields a plain
    // pointer, so a match can be returned as it is.
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [id](const CommandInfo& c) { return c.id == id; });
    // The end pointer lies one past the last row and must not reach a caller, so a miss becomes
    // null.
    return it == std::end(kCommands) ? nullptr : it;
}

std::span<const MenuDefinition> mainMenu() { return kMenu; }

std::span<const CommandId> mainToolBar() { return kToolBar; }

// Version "2.5" and file "a.VNdat" give "KVX-4100 Data Logger v2.5 - a.VNdat"; an empty version
// still leaves the " v". The file is used as passed, so a caller that wants no directory in the
// title has to cut it off first.
std::string windowTitle(std::string_view productVersion, std::string_view shownFile) {
    std::string title(kAppTitleText);
    title += " v";
    title += productVersion;
    if (!shownFile.empty()) {
        title += " - ";
        title += shownFile;
    }
    return title;
}

}  // namespace kvx
