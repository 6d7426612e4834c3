#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "obd/ObdInterfaceSetting.h"
#include "platform/SerialPortList.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace kvx {

// The settings sheet's "OBD interfész" page: the logger's own interpreter
// ("KVX-4100 logger", the default) or a standalone adapter ("Soros ELM327
// adapter") on a port of the list ("Frissítés" reads it again; a port not in
// it, such as a pseudo-terminal, can be typed) at a rate ("Automatikus":
// searched).
class CPageObdInterface final : public QWidget {
    Q_OBJECT

public:
    using PortLister = std::function<std::vector<SerialPortInfo>()>;
    static constexpr std::uint32_t kRates[] = {0, 9600, 38400, 115200, 230400, 500000};

    explicit CPageObdInterface(QWidget* parent = nullptr, PortLister lister = [] { return listSerialPorts(); });

    static QString caption();

    void setSetting(const ObdInterfaceSetting& setting);
    ObdInterfaceSetting setting() const;

    QRadioButton* loggerButton() const { return mLogger; }
    QRadioButton* serialButton() const { return mSerial; }
    QComboBox* portBox() const { return mPort; }
    QComboBox* baudBox() const { return mBaud; }
    QPushButton* refreshButton() const { return mRefresh; }

    // Reads the port list again, keeping the port shown.
    void refreshPorts();

private:
    void updateEnabled();

    PortLister mLister;
    QRadioButton* mLogger = nullptr;
    QRadioButton* mSerial = nullptr;
    QComboBox* mPort = nullptr;
    QComboBox* mBaud = nullptr;
    QPushButton* mRefresh = nullptr;
};

}  // namespace kvx
