#include "obd/widgets/CPageObdInterface.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvx {

CPageObdInterface::CPageObdInterface(QWidget* parent, PortLister lister) : QWidget(parent), mLister(std::move(lister)) {
    setObjectName(QStringLiteral("obdInterfacePage"));
    mLogger = new QRadioButton(QStringLiteral("KVX-4100 logger"), this);
    mLogger->setObjectName(QStringLiteral("obdLogger"));
    mSerial = new QRadioButton(QStringLiteral("Soros ELM327 adapter"), this);
    mSerial->setObjectName(QStringLiteral("obdSerial"));
    mLogger->setChecked(true);

    mPort = new QComboBox(this);
    mPort->setObjectName(QStringLiteral("obdPort"));
    mPort->setEditable(true);  // a pseudo-terminal or an unlisted port by name
    mPort->setMinimumContentsLength(16);
    mRefresh = new QPushButton(QStringLiteral("Frissítés"), this);
    mRefresh->setObjectName(QStringLiteral("obdRefresh"));
    mBaud = new QComboBox(this);
    mBaud->setObjectName(QStringLiteral("obdBaud"));
    for (const std::uint32_t rate : kRates)
        mBaud->addItem(rate == 0 ? QStringLiteral("Automatikus") : QString::number(rate), rate);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(mPort, 1);
    portRow->addWidget(mRefresh);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Port:"), portRow);
    form->addRow(QStringLiteral("Sebesség (baud):"), mBaud);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLogger);
    layout->addWidget(mSerial);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(mSerial, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(mRefresh, &QPushButton::clicked, this, [this] { refreshPorts(); });
    refreshPorts();
    updateEnabled();
}

QString CPageObdInterface::caption() { return QStringLiteral("OBD interfész"); }

void CPageObdInterface::refreshPorts() {
    const QString shown = mPort->currentText();
    mPort->clear();
    for (const SerialPortInfo& port : mLister()) {
        const QString path = QString::fromStdString(port.path);
        const QString label = port.description.empty() ? path : path + QStringLiteral(" (") + QString::fromStdString(port.description) + QStringLiteral(")");
        mPort->addItem(label, path);
    }
    const int at = mPort->findData(shown);
    if (at >= 0) {
        mPort->setCurrentIndex(at);
    } else {
        mPort->setEditText(shown);
    }
}

void CPageObdInterface::setSetting(const ObdInterfaceSetting& setting) {
    (setting.kind == ObdInterfaceSetting::Kind::SerialAdapter ? mSerial : mLogger)->setChecked(true);
    const QString port = QString::fromStdString(setting.adapter.port);
    const int at = mPort->findData(port);
    if (at >= 0) {
        mPort->setCurrentIndex(at);
    } else {
        mPort->setEditText(port);
    }
    const int rate = mBaud->findData(setting.adapter.baud);
    mBaud->setCurrentIndex(rate >= 0 ? rate : 0);
    updateEnabled();
}

ObdInterfaceSetting CPageObdInterface::setting() const {
    ObdInterfaceSetting setting;
    setting.kind = mSerial->isChecked() ? ObdInterfaceSetting::Kind::SerialAdapter : ObdInterfaceSetting::Kind::Logger;
    // A listed port shows its description too: its data is the path alone.
    const int at = mPort->findText(mPort->currentText());
    const QString path = at >= 0 ? mPort->itemData(at).toString() : mPort->currentText().trimmed();
    setting.adapter.port = path.toStdString();
    setting.adapter.baud = mBaud->currentData().toUInt();
    if (setting.adapter.port.empty()) setting.kind = ObdInterfaceSetting::Kind::Logger;
    return setting;
}

void CPageObdInterface::updateEnabled() {
    const bool serial = mSerial->isChecked();
    mPort->setEnabled(serial);
    mRefresh->setEnabled(serial);
    mBaud->setEnabled(serial);
}

}  // namespace kvx
