#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

enum class MessageIcon { None, Error, Warning, Information, Question };
// YesNoDefaultNo: Yes and No with No as the default button, for questions
// whose Yes cannot be undone. OpenDiscardCancel: Open (answered as Yes),
// Discard (answered as No) and Cancel, the default button.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo, OpenDiscardCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string title;
    std::string initialPath;   // folder or file name the dialog starts at
    std::string defaultSuffix;  // without the dot, for example "VNdat"
    std::string filter;         // "Name (*.ext) |*.ext|All Files (*.*) |*.*||"
    // When set, the dialog also shows this text in a "Megjegyzés:" field and,
    // on OK, writes back what the field holds (UTF-8): a recording's note.
    std::string* note = nullptr;
};

// Where a printout goes, as the print dialog answered: a printer by name, or a
// PDF file where the user chose printing to a file.
struct PrintTarget {
    std::string printerName;  // empty when printing to a PDF file
    std::string pdfPath;
    int copies = 1;
};

// Every message box and chooser the program shows goes through this layer, so
// the window code shows real dialogs and tests read the exact texts and answer.
// Texts are UTF-8. Implementations may be called from any thread; the call
// blocks until the user (or the script) has answered.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer message(std::string_view text, MessageIcon icon = MessageIcon::None,
                                 MessageButtons buttons = MessageButtons::Ok, std::string_view caption = {}) = 0;
    virtual std::optional<std::string> chooseFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) = 0;
    // Colours are red + 256 x green + 65536 x blue.
    virtual std::optional<std::uint32_t> chooseColour(std::uint32_t initial) = 0;
    // The print dialog for a document titled `documentName`. Without a dialog
    // of its own (a console) a layer answers as if it had been cancelled.
    virtual std::optional<PrintTarget> choosePrintTarget(std::string_view documentName) {
        (void)documentName;
        return std::nullopt;
    }
};

}  // namespace kvx
