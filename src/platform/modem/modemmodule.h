#pragma once

// The serial port a modem is on, opened in the module kelvora_modem (platform/modules.h), so
// that the serial port library and the device library it brings load only when a modem is
// first used.

#include "platform/modules.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace kv::modem {

class ModemModule
{
public:
    static constexpr const char *kModule = "kelvora_modem";
    static constexpr int kVersion = 1;

    // The port opened for reading and writing at `speed` bits a second, 8 data bits, no
    // parity, one stop bit, no flow control; nothing, with the port's own wording in *error,
    // when it cannot be opened.
    virtual std::unique_ptr<QIODevice> openPort(const QString &name, int speed,
                                                QString *error) const
        = 0;
    // Writes out at once what waits in the port's buffer.
    virtual bool flush(QIODevice *port) const = 0;

protected:
    ~ModemModule() = default;
};

inline const ModemModule &modemModule()
{
    return kv::modules::get<ModemModule>();
}

} // namespace kv::modem
