#pragma once

// A GSM modem played on the master side of a pseudo-terminal: the program opens the slave
// as its serial port. Each step reads one command (up to a carriage return, or a Ctrl-Z for
// the message text) and writes the step's answer.

#include <QByteArray>
#include <QList>
#include <QString>

#include <thread>

namespace kv::test {

class ScriptedModem
{
public:
    ScriptedModem();
    ~ScriptedModem();
    bool ok() const { return m_master >= 0; }
    QString portName() const { return m_slave; }

    // Plays the answers in order, one per command, on a thread of its own.
    void play(const QList<QByteArray> &answers);
    // Waits for the script's end (or its 10-second guard) and returns what it received.
    QList<QByteArray> received();

    // The answers of a modem that accepts everything; the send's answer as given.
    static QList<QByteArray> answers(const QByteArray &sendAnswer);

private:
    int m_master = -1;
    int m_slaveKeep = -1;
    QString m_slave;
    std::thread m_thread;
    QList<QByteArray> m_received;
};

} // namespace kv::test
