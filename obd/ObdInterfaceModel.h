#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "obd/ObdBus.h"
#include "obd/ObdCatalogue.h"

namespace kvx {

class ObdInterfaceListener;

// One (PID, value index) pair of the data block; zeros when empty.
struct ObdSelectionPair {
    std::uint8_t pid = 0;
    std::uint8_t valueIndex = 0;
    friend bool operator==(const ObdSelectionPair&, const ObdSelectionPair&) = default;
};

// The enabled state of the control panel's buttons (when not busy).
struct ObdControlFlags {
    bool protocolList = true;
    bool setProtocol = true;
    bool connect = true;
    bool disconnect = false;
    bool readStoredCodes = false;
    bool readPendingCodes = false;
    bool clearCodes = false;
    bool applyDataBlock = false;
    bool clearDataBlock = false;
    friend bool operator==(const ObdControlFlags&, const ObdControlFlags&) = default;
};

// The state behind the OBD control panel, without any window: the vehicle
// connection, the MIL, busy, the enable flags of the buttons, the enabled and
// check marks of the 80 catalogue items, the applied data block and the
// status text. It lives for the whole run, so the panel shows the same state
// each time it opens. The status text is CP1250 bytes; the panel converts it
// where it shows it. User-interface thread only.
class ObdInterfaceModel {
public:
    static constexpr std::size_t kItems = obdcatalogue::kItems;
    static constexpr std::size_t kDataBlockPairs = 8;
    static constexpr std::size_t kStatusBytes = 128;  // longer texts are cut
    using DataBlock = std::array<ObdSelectionPair, kDataBlockPairs>;

    ObdInterfaceModel();
    void setListener(ObdInterfaceListener* listener) { mListener = listener; }

    bool connected() const { return mConnected; }
    bool mil() const { return mMil; }
    bool busy() const { return mBusy; }
    const ObdControlFlags& controls() const { return mControls; }
    bool itemEnabled(std::size_t item) const { return mItems[item].enabled; }
    bool itemChecked(std::size_t item) const { return mItems[item].checked; }
    const DataBlock& dataBlock() const { return mDataBlock; }
    std::string_view statusText() const { return {mStatus.data(), mStatusLength}; }
    // The bus the interpreter uses, from the protocol chosen or reported; the
    // panel does not show it, so its listener hears nothing of a change.
    ObdBus bus() const { return mBus; }
    void setBus(ObdBus bus) { mBus = bus; }

    void setStatus(std::string_view cp1250);

    // Connected: the protocol controls and "connect" off, the rest on.
    // Not connected: the reverse, every catalogue item disabled and unticked,
    // and the data block cleared (the listener writes it to the logger).
    void setConnected(bool connected);
    void setMil(bool on);
    // Busy: all nine buttons off. Idle: the buttons of the connection state.
    void setBusy(bool busy);

    // The answer to "0100": items of PIDs 01..20 enabled by their bit (PID 01
    // the most significant), the data-block buttons on, PIDs 21-40 asked for
    // when bit 0 is set, then connected.
    void supportedPids01To20(std::uint32_t mask);
    // The answer to "0120": items of PIDs 21..40 enabled by their bit.
    void supportedPids21To40(std::uint32_t mask);

    // A tick set or cleared by the user; applied with applyCheckMarks.
    void setItemChecked(std::size_t item, bool checked);
    // The data block becomes the first eight ticked items in catalogue order
    // (items beyond the eighth are not used); returns the number ticked.
    std::size_t applyCheckMarks();
    // Every mark cleared and the data block emptied (and written by the listener).
    void clearMarks();
    // Marks changed but not applied are forgotten: exactly the items of the
    // data block are ticked. For when the panel closes.
    void restoreAppliedMarks();

private:
    struct ItemMarks {
        bool enabled = false;
        bool checked = false;
    };
    void applyBusyAndConnection();
    void enableByMask(std::uint32_t mask, unsigned firstPid, unsigned lastPid);
    void controlsChanged();

    ObdInterfaceListener* mListener = nullptr;
    bool mConnected = false;
    bool mMil = false;
    bool mBusy = true;
    ObdBus mBus = ObdBus::Unknown;
    ObdControlFlags mControls;
    std::array<ItemMarks, kItems> mItems{};
    DataBlock mDataBlock{};
    std::array<char, kStatusBytes> mStatus{};
    std::size_t mStatusLength = 0;
};

}  // namespace kvx
