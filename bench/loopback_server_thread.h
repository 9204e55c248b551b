#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

// A loopback peer on a thread of its own, so the thread a benchmark measures never serves its own
// requests. A subclass answers each connection in `accept`, on the server's thread; it stops the thread
// (quit, wait) in its own destructor, before its members go.
class LoopbackServerThread : public QThread
{
public:
    // Starts the thread and returns the port once it is listening.
    quint16 startListening()
    {
        QThread::start();
        return m_port.get_future().get();
    }

protected:
    virtual void accept(QTcpSocket *socket) = 0;

    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                accept(socket);
        });
        m_port.set_value(server.serverPort());
        exec();
    }

private:
    std::promise<quint16> m_port;
};
