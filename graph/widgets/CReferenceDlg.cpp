/*
 * Manages a library of stored reference traces and which of them the graph pane shows. New traces
 * come from the screen or from a recording; both ways end in keepAndShow(), which stores the trace
 * before showing it. The library holds the files and the pane's ReferenceSet the shown ones, with
 * the file name as the key between them. After a change, shownChanged() has the pane repainted and
 * the choice remembered, and reload() builds the list again from both, so the check marks reflect
 * the set and not the last click.
 */
#include "graph/widgets/CReferenceDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QStandardPaths>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "graph/GraphSource.h"
#include "graph/MathChannelPlace.h"
#include "graph/ReferenceFromRecording.h"
#include "graph/ShownReferences.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/Prompts.h"
#include "recording/FileCommands.h"
#include "recording/PosixRecordingFile.h"
#include "ui/widgets/DecimalText.h"

namespace kvx {

namespace {

// The stored channel is zero-based: channel 0 with 0.02 seconds reads "(CH1, 0.020 s)" after the
// name.
QString listText(const ReferenceLibrary::Entry& entry) {
    return QStringLiteral("%1   (CH%2, %3 s)")
        .arg(QString::fromStdString(entry.name))
        .arg(entry.channel + 1)
        .arg(entry.seconds, 0, 'f', 3);
}

}  // namespace

CReferenceDlg::CReferenceDlg(CGraphWnd& graph, ReferenceLibrary library, SettingsStore* settings, Prompts* prompts,
                             QWidget* parent)
    : QDialog(parent), mGraph(graph), mLibrary(std::move(library)), mSettings(settings), mPrompts(prompts) {
    setWindowTitle(QStringLiteral("Referencia"));
    auto* layout = new QVBoxLayout(this);
    mList = new QListWidget(this);
    layout->addWidget(mList);

    auto* form = new QFormLayout;
    mName = new QLineEdit(this);
    // The field counts characters while the limit is in bytes, hence the half; keepAndShow() still
    // cuts the name to the byte limit.
    mName->setMaxLength(static_cast<int>(ReferenceTrace::kMaxNameBytes / 2));  // two bytes a letter at most, mostly
    form->addRow(QStringLiteral("Név:"), mName);
    mChannel = new QComboBox(this);
    // Every channel: a recording may have more than the screen's mode.
    for (int k = 0; k < logger::kMaxChannels; ++k) mChannel->addItem(QStringLiteral("CH%1").arg(k + 1));
    // Without a store the box stays on its first entry, CH1.
    if (graph.store() != nullptr) {
        const int channels = graph.store()->channelCount();
        // A reference is an input's: with the math channel selected, channel 1.
        mChannel->setCurrentIndex(selectedInput(graph.store()->view(), channels));
    }
    form->addRow(QStringLiteral("Csatorna:"), mChannel);
    mStart = new QLineEdit(QStringLiteral("0"), this);
    form->addRow(QStringLiteral("Kezdet a felvételben (s):"), mStart);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* take = new QPushButton(QStringLiteral("Képernyő felvétele"), this);
    auto* fromRecording = new QPushButton(QStringLiteral("Felvételből..."), this);
    auto* rename = new QPushButton(QStringLiteral("Átnevezés"), this);
    auto* remove = new QPushButton(QStringLiteral("Törlés"), this);
    buttons->addWidget(take);
    buttons->addWidget(fromRecording);
    buttons->addWidget(rename);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    mNote = new QLabel(this);
    layout->addWidget(mNote);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(close);

    connect(take, &QPushButton::clicked, this, [this] { takeScreen(mChannel->currentIndex(), mName->text()); });
    connect(fromRecording, &QPushButton::clicked, this, [this] {
        const auto seconds = decimalNumber(mStart->text());
        // The upper bound keeps the conversion to microseconds well inside 64 bits: 1e9 s gives
        // 1e15. A start of 1.5 s becomes 1500000.
        if (!seconds || *seconds < 0.0 || *seconds > 1e9) {
            mNote->setText(QStringLiteral("Érvénytelen szám."));
            return;
        }
        takeFromRecording(mChannel->currentIndex(), static_cast<std::uint64_t>(std::llround(*seconds * 1e6)), mName->text());
    });
    connect(rename, &QPushButton::clicked, this, [this] { renameSelected(mName->text()); });
    connect(remove, &QPushButton::clicked, this, [this] { removeSelected(); });
    // The Close button has the reject role, so it arrives as rejected. There is nothing to undo,
    // as each action has taken effect at once.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before the first reload(), whose own item changes are held off by mReloading.
    connect(mList, &QListWidget::itemChanged, this, &CReferenceDlg::onItemChanged);
    reload();
}

// encodeName() gives the path in the bytes the file system uses, so a folder name with accented
// letters survives the conversion.
std::filesystem::path CReferenceDlg::libraryFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(QFile::encodeName(config).toStdString()) / "KVX4100" / "references";
}

QString CReferenceDlg::note() const { return mNote->text(); }

// Setting flags and check marks raises itemChanged for each item; mReloading makes onItemChanged()
// ignore these, which would otherwise queue setShown() and with it another reload. Clearing the
// list deletes its items and drops the selection, so no item pointer may be kept across this call.
void CReferenceDlg::reload() {
    mReloading = true;
    mEntries = mLibrary.list();
    mList->clear();
    for (const ReferenceLibrary::Entry& entry : mEntries) {
        auto* item = new QListWidgetItem(listText(entry), mList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Taken from the set of shown references, so a box ticked in vain comes back unticked.
        item->setCheckState(mGraph.references().slotOf(entry.file) ? Qt::Checked : Qt::Unchecked);
        // The file name travels with the item, as the visible text is only a description and
        // cannot identify the entry.
        item->setData(Qt::UserRole, QString::fromStdString(entry.file));
    }
    mReloading = false;
}

// Called after the set may have changed. A failure to remember the choice is ignored; the pane
// shows it all the same.
void CReferenceDlg::shownChanged() {
    mGraph.requestRepaint();
    if (mSettings != nullptr) (void)rememberShownReferences(*mSettings, mGraph.references());
}

// Empty when nothing is selected, which renameSelected() and removeSelected() treat as a refusal
// before they touch the library.
std::string CReferenceDlg::selectedFile() const {
    const QListWidgetItem* item = mList->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// No store and a store without a trace to give end alike: the note says so and nothing is added.
bool CReferenceDlg::takeScreen(int channel, const QString& name) {
    GraphSource* store = mGraph.store();
    auto trace = store != nullptr ? store->screenReference(channel, mGraph.acquisitionRunning()) : std::nullopt;
    if (!trace) {
        mNote->setText(QStringLiteral("A képernyőn nincs adat."));
        return false;
    }
    return keepAndShow(std::move(*trace), channel, name);
}

// Without prompts or a store, or when the file chooser is cancelled, it returns false and leaves
// the note as it was.
bool CReferenceDlg::takeFromRecording(int channel, std::uint64_t startUs, const QString& name) {
    GraphSource* store = mGraph.store();
    if (mPrompts == nullptr || store == nullptr) return false;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = "Referencia felvételből";
    request.defaultSuffix = "VNdat";
    request.filter = kRecordingFilter;
    const std::optional<std::string> path = mPrompts->chooseFile(request);
    if (!path) return false;

    reference::RecordingSpan span;
    PosixRecordingFile file;
    // The span is ten divisions at the current time base: 1000 us per division takes 10000 us from
    // the start. If the file cannot be opened, span keeps no trace and the message branch below
    // handles it.
    if (file.openForReading(*path) == 0)
        span = reference::fromRecording(file, channel, startUs, 10 * std::uint64_t{store->view().usPerDivision()});
    if (!span.trace) {
        std::string text;
        // A missing channel and a start past the end get texts of their own; every other status is
        // reported as an unreadable recording, with its path.
        switch (span.status) {
            case reference::RecordingSpanStatus::noSuchChannel:
                text = QStringLiteral("A felvételben nincs CH%1 csatorna.").arg(channel + 1).toStdString();
                break;
            case reference::RecordingSpanStatus::pastEnd:
                text = "A felvétel a megadott kezdet előtt véget ér.";
                break;
            default:
                text = "A fájlból nem vehető referencia, mert nem olvasható felvétel: " + *path;
                break;
        }
        mPrompts->message(text, MessageIcon::Warning);
        return false;
    }
    return keepAndShow(std::move(*span.trace), channel, name);
}

// Returns true once the trace is in the library, even if it could not be shown as well; the note
// then tells the user. A blank name becomes, for channel 0, "CH1 referencia".
bool CReferenceDlg::keepAndShow(ReferenceTrace trace, int channel, const QString& name) {
    const QString shownName = name.trimmed().isEmpty() ? QStringLiteral("CH%1 referencia").arg(channel + 1) : name.trimmed();
    trace.name = shownName.toStdString().substr(0, ReferenceTrace::kMaxNameBytes);
    // Stored first, because show() needs the file name the library gives and takes the trace over
    // by move.
    const auto file = mLibrary.add(trace);
    if (!file) {
        mNote->setText(QStringLiteral("A referencia nem menthető ide: %1").arg(QString::fromStdString(mLibrary.folder().string())));
        return false;
    }
    const bool shown = mGraph.references().show(std::move(trace), *file);
    mNote->setText(shown ? QString() : QStringLiteral("Legfeljebb négy referencia látható egyszerre."));
    shownChanged();
    reload();
    return true;
}

// The library is renamed first, and a refusal there leaves the shown set alone. The file stays the
// key: the same name finds the slot and loads the trace afterwards.
bool CReferenceDlg::renameSelected(const QString& name) {
    const std::string file = selectedFile();
    const std::string text = name.trimmed().toStdString();
    if (file.empty() || text.empty() || !mLibrary.rename(file, text)) {
        mNote->setText(QStringLiteral("Nem nevezhető át."));
        return false;
    }
    if (const auto slot = mGraph.references().slotOf(file)) {
        // Shown: shown again under the new name, in the same place among the others.
        mGraph.references().hide(*slot);
        // Loaded from the library again, so the set gets the trace with its new name. If loading
        // fails, the reference stays hidden.
        if (auto trace = mLibrary.load(file)) mGraph.references().show(std::move(*trace), file);
        shownChanged();
    }
    mNote->clear();
    reload();
    return true;
}

// The file goes first: if it cannot be removed, the reference also stays on the graph.
bool CReferenceDlg::removeSelected() {
    const std::string file = selectedFile();
    if (file.empty() || !mLibrary.remove(file)) {
        mNote->setText(QStringLiteral("Nem törölhető."));
        return false;
    }
    if (const auto slot = mGraph.references().slotOf(file)) {
        mGraph.references().hide(*slot);
        shownChanged();
    }
    mNote->clear();
    reload();
    return true;
}

// Does nothing to the set when the wanted state already holds, and returns true then. False means
// that the trace could not be loaded or the set did not take it.
bool CReferenceDlg::setShown(const std::string& file, bool shown) {
    ReferenceSet& set = mGraph.references();
    const auto slot = set.slotOf(file);
    bool done = true;
    if (shown && !slot) {
        auto trace = mLibrary.load(file);
        done = trace && set.show(std::move(*trace), file);
        mNote->setText(done ? QString() : QStringLiteral("Legfeljebb négy referencia látható egyszerre."));
    } else if (!shown && slot) {
        set.hide(*slot);
    }
    // Run after a failure too: the rebuilt list takes back the check mark that the user's click
    // had set.
    shownChanged();
    reload();
    return done;
}

// The work is queued because setShown() ends in reload(), which deletes the items, including the
// one whose signal is being delivered here. File name and check state are therefore copied now,
// and the item is not used later. With the dialog as the receiver, a call still waiting is dropped
// when the dialog is destroyed.
void CReferenceDlg::onItemChanged(QListWidgetItem* item) {
    if (mReloading) return;
    const std::string file = item->data(Qt::UserRole).toString().toStdString();
    QMetaObject::invokeMethod(this, [this, file, shown = item->checkState() == Qt::Checked] { setShown(file, shown); },
                              Qt::QueuedConnection);
}

}  // namespace kvx
