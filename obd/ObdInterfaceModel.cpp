/*
 * Holds the control panel's state and reports changes to an optional listener, after the fields
 * concerned are set, so the listener can read the new values back. Connection, busy and
 * supported-PID answers set the enable flags. Ticks are only a draft: applyCheckMarks turns them
 * into the data block, and restoreAppliedMarks rebuilds them from it.
 */
#include "obd/ObdInterfaceModel.h"

#include "obd/ObdInterfaceListener.h"

namespace kvx {

// Busy starts set, as the OBD controller's busy byte does: the interpreter's
// first prompt clears it. The buttons start as a panel that is not connected.
ObdInterfaceModel::ObdInterfaceModel() = default;

void ObdInterfaceModel::setStatus(std::string_view cp1250) {
    const std::size_t n = cp1250.size() < kStatusBytes ? cp1250.size() : kStatusBytes;
    for (std::size_t i = 0; i < n; ++i) mStatus[i] = cp1250[i];
    // No terminator is stored and bytes of a longer earlier text stay behind, so the length alone
    // bounds what statusText() returns.
    mStatusLength = n;
    if (mListener) mListener->statusChanged();
}

void ObdInterfaceModel::setConnected(bool connected) {
    mConnected = connected;
    mControls.protocolList = !connected;
    mControls.setProtocol = !connected;
    mControls.connect = !connected;
    mControls.disconnect = connected;
    mControls.readStoredCodes = connected;
    mControls.readPendingCodes = connected;
    mControls.clearCodes = connected;
    mControls.applyDataBlock = connected;
    mControls.clearDataBlock = connected;
    // Only a disconnect wipes the marks. Connecting must leave them alone, because
    // supportedPids01To20 enables items just before it calls setConnected(true).
    if (!connected) {
        for (ItemMarks& item : mItems) item = ItemMarks{};
        mDataBlock = DataBlock{};
        if (mListener) mListener->dataBlockCleared();
    }
    controlsChanged();
}

void ObdInterfaceModel::setMil(bool on) {
    mMil = on;
    controlsChanged();
}

void ObdInterfaceModel::setBusy(bool busy) {
    mBusy = busy;
    applyBusyAndConnection();
    controlsChanged();
}

// At most one of the two sides is true, and busy makes both false, which turns off all nine
// buttons. The connection itself is kept in mConnected, so going idle brings the right set back.
void ObdInterfaceModel::applyBusyAndConnection() {
    const bool idle = !mBusy;
    const bool connectedSide = idle && mConnected;
    const bool notConnectedSide = idle && !mConnected;
    mControls.protocolList = notConnectedSide;
    mControls.setProtocol = notConnectedSide;
    mControls.connect = notConnectedSide;
    mControls.disconnect = connectedSide;
    mControls.readStoredCodes = connectedSide;
    mControls.readPendingCodes = connectedSide;
    mControls.clearCodes = connectedSide;
    mControls.applyDataBlock = connectedSide;
    mControls.clearDataBlock = connectedSide;
}

// Items outside the range keep their flags, so the answers for 01..20 and 21..40 add up. For the
// first range PID 0C is bit 20 (0x20 - 0x0C) and PID 20 is bit 0. A range may span at most 32
// PIDs, or the shift would exceed the mask's width.
void ObdInterfaceModel::enableByMask(std::uint32_t mask, unsigned firstPid, unsigned lastPid) {
    const auto catalogue = obdcatalogue::items();
    for (std::size_t i = 0; i < kItems; ++i) {
        const unsigned pid = catalogue[i].pid;
        if (pid < firstPid || pid > lastPid) continue;
        // The first PID of the range is the mask's most significant bit.
        const unsigned bit = lastPid - pid;
        mItems[i].enabled = ((mask >> bit) & 1u) != 0;
    }
    mControls.applyDataBlock = true;
    mControls.clearDataBlock = true;
}

void ObdInterfaceModel::supportedPids01To20(std::uint32_t mask) {
    enableByMask(mask, 0x01, 0x20);
    if ((mask & 1u) != 0 && mListener) mListener->morePidsWanted();
    setConnected(true);
}

void ObdInterfaceModel::supportedPids21To40(std::uint32_t mask) {
    enableByMask(mask, 0x21, 0x40);
    controlsChanged();
}

// The index is not checked and must be below kItems. The data block stays as it was.
void ObdInterfaceModel::setItemChecked(std::size_t item, bool checked) {
    mItems[item].checked = checked;
    controlsChanged();
}

// The return value can exceed what was stored: with ten items ticked it is 10 while the block
// holds the first eight. With fewer than eight the remaining pairs stay zero. The listener is not
// called.
std::size_t ObdInterfaceModel::applyCheckMarks() {
    const auto catalogue = obdcatalogue::items();
    mDataBlock = DataBlock{};
    std::size_t ticked = 0;
    for (std::size_t i = 0; i < kItems; ++i) {
        if (!mItems[i].checked) continue;
        if (ticked < kDataBlockPairs) mDataBlock[ticked] = {catalogue[i].pid, catalogue[i].valueIndex};
        ++ticked;
    }
    return ticked;
}

// Unlike a disconnect this keeps the enabled flags, so the supported items can be ticked again.
void ObdInterfaceModel::clearMarks() {
    for (ItemMarks& item : mItems) item.checked = false;
    mDataBlock = DataBlock{};
    if (mListener) mListener->dataBlockCleared();
    controlsChanged();
}

void ObdInterfaceModel::restoreAppliedMarks() {
    const auto catalogue = obdcatalogue::items();
    for (std::size_t i = 0; i < kItems; ++i) {
        bool applied = false;
        for (const ObdSelectionPair& pair : mDataBlock) {
            // PID 0 marks an empty pair and must match nothing. The value index is compared too,
            // since one PID can have several items.
            if (pair.pid != 0 && pair.pid == catalogue[i].pid && pair.valueIndex == catalogue[i].valueIndex) applied = true;
        }
        mItems[i].checked = applied;
    }
    controlsChanged();
}

void ObdInterfaceModel::controlsChanged() {
    if (mListener) mListener->controlsChanged();
}

}  // namespace kvx
