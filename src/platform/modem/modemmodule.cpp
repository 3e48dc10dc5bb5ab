// The module kelvora_modem: serial ports, on Qt Serial Port.

#include "modemmodule.h"

#include <QSerialPort>

namespace kv::modem {

namespace {

class QtModemModule final : public ModemModule
{
public:
    std::unique_ptr<QIODevice> openPort(const QString &name, int speed,
                                        QString *error) const override
    {
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(name);
        port->setBaudRate(speed);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        if (!port->open(QIODevice::ReadWrite)) {
            *error = port->errorString();
            return nullptr;
        }
        // The caller owns the port, and destroying it closes the device.
        return port;
    }

    bool flush(QIODevice *port) const override
    {
        // QIODevice has no flush of its own. The cast is unchecked, so the device must be one that
        // openPort() made.
        return static_cast<QSerialPort *>(port)->flush();
    }
};

// Holds no state. The entry point gives out its address, so it has to last as long as the module
// stays loaded.
const QtModemModule theModemModule;

} // namespace

} // namespace kv::modem

KV_MODULE_ENTRY(kv::modem::ModemModule, kv::modem::theModemModule)
