#include "support/standins/scriptedmodem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace kv::test {

ScriptedModem::ScriptedModem()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slave = QString::fromLocal8Bit(ptsname(m_master));
    // The slave in raw mode from the start, so nothing is echoed or translated. It stays
    // open here too: a slave with no open side makes the master read end-of-file.
    m_slaveKeep = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slaveKeep >= 0) {
        termios t {};
        tcgetattr(m_slaveKeep, &t);
        cfmakeraw(&t);
        tcsetattr(m_slaveKeep, TCSANOW, &t);
    }
}

ScriptedModem::~ScriptedModem()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
}

void ScriptedModem::play(const QList<QByteArray> &answers)
{
    m_thread = std::thread([this, answers] {
        QByteArray pending;
        char terminator = '\r';
        for (const QByteArray &answer : answers) {
            QByteArray command;
            for (;;) {
                const int end = pending.indexOf(terminator);
                if (end >= 0) {
                    command = pending.left(end + 1);
                    pending.remove(0, end + 1);
                    break;
                }
                pollfd p {m_master, POLLIN, 0};
                if (poll(&p, 1, 10000) <= 0)
                    return; // the guard: nothing came
                char buffer[512];
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                pending.append(buffer, int(n));
            }
            m_received << command;
            // After the prompt comes the message text, ended by Ctrl-Z.
            terminator = answer.endsWith("> ") ? '\x1A' : '\r';
            if (::write(m_master, answer.constData(), size_t(answer.size())) < 0)
                return;
        }
    });
}

QList<QByteArray> ScriptedModem::received()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_received;
}

QList<QByteArray> ScriptedModem::answers(const QByteArray &sendAnswer)
{
    const QByteArray ok("\r\nOK\r\n");
    return {ok, ok, ok, "\r\n> ", sendAnswer};
}

} // namespace kv::test
