/*
 * Gathers raw codes into described rows while the list is open and tracks how the reading stands.
 * open() starts a reading, addCode() or answerCame() marks it answered, and setAnsweringUnit() has
 * to precede the codes it labels.
 */
#include "dtc/TroubleCodeList.h"

#include "dtc/DescriptionTable.h"

namespace kvx {

namespace {

// Room for more than the count field accepts, so a normal reading never grows the list.
constexpr std::size_t kReservedRows = 128;

}  // namespace

TroubleCodeList::TroubleCodeList(TroubleCodeListObserver* observer) : mObserver(observer) {
    mRows.reserve(kReservedRows);
}

void TroubleCodeList::open() {
    mRows.clear();
    // Keeps codes that arrive before the next setAnsweringUnit() from being credited to the
    // previous reading's unit.
    mAnsweringUnit = 0;
    mOpen = true;
    mState = ReadState::Reading;
    if (mObserver) mObserver->fieldsChanged();
}

void TroubleCodeList::close() { mOpen = false; }

void TroubleCodeList::answerCame() {
    if (!mOpen) return;
    mState = ReadState::Answered;
    if (mObserver) mObserver->fieldsChanged();
}

void TroubleCodeList::readFailed() {
    // Once answered, a reading stays so: a link that stops later doesn't discredit the rows
    // already listed.
    if (!mOpen || mState != ReadState::Reading) return;
    mState = ReadState::Failed;
    if (mObserver) mObserver->fieldsChanged();
}

void TroubleCodeList::setFreezeFrame(const FreezeFrame& frame) {
    mFreezeFrame = frame;
    if (mObserver) mObserver->freezeFrameChanged();
}

void TroubleCodeList::addCode(std::string_view rawCode) {
    if (!mOpen) return;
    // Set ahead of the filters below, because even a filler or junk code shows that an answer
    // came.
    mState = ReadState::Answered;
    if (rawCode == "0000") return;
    const std::optional<TroubleCodeText> text = formatCode(rawCode);
    if (!text) {
        if (mObserver) mObserver->fieldsChanged();
        return;
    }
    mRows.push_back(TroubleCodeRow{*text, DescriptionTable::instance().lookup(text->view()).text, mAnsweringUnit});
    if (mObserver) {
        mObserver->rowAppended(mRows.size() - 1, mRows.back());
        mObserver->fieldsChanged();
    }
}

}  // namespace kvx
