#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// A loopback WebSocket service standing in for the Binance combined streams and iTick. While it
// lives, MVX_BINANCE_STREAM_URL and MVX_ITICK_URL point at it (ws://); the REST hosts stay where they
// were (the fake HTTP server). It records every handshake and every text message received, sends
// scripted frames, answers iTick's "ac" messages as scripted, and can drop its clients, refuse new
// ones (the port stays reserved), accept again, accept each handshake and close at once, as a proxy
// or an overloaded edge does, or fall silent as a stopped server (or a dead NAT mapping) does.
class FakeWebSocketServer : public QObject
{
public:
    struct Handshake
    {
        QString path;
        QString streams; // the "streams" query item, decoded
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    };

    FakeWebSocketServer();
    ~FakeWebSocketServer() override;
    FakeWebSocketServer(const FakeWebSocketServer &) = delete;
    FakeWebSocketServer &operator=(const FakeWebSocketServer &) = delete;

    bool isRunning() const { return m_running; }
    quint16 port() const { return m_port; }
    QString url() const; // "ws://127.0.0.1:<port>"

    const QList<Handshake> &handshakes() const { return m_handshakes; }
    const QStringList &received() const { return m_received; }
    int clientCount() const; // connected clients

    // Sends to every connected client, or to those whose "streams" contain `stream`.
    void send(const QByteArray &text);
    void sendToStream(const QString &stream, const QByteArray &text);
    // Each text message whose "ac" equals the key is answered with the text.
    void setAnswer(const QString &ac, const QByteArray &text) { m_answers.insert(ac, text); }

    void dropClients();
    void refuse();
    bool accept();
    // While on, every new client gets through its handshake (it is recorded) and is closed at once.
    void setCloseOnAccept(bool on) { m_closeOnAccept = on; }
    // Every client connected now stays connected and is served nothing more: no frame is sent to it,
    // nothing it sends is read, no ping is answered. Clients that connect later are served as usual.
    void silenceClients();
    // While on, a new connection is accepted and never answered: its handshake hangs.
    void setHoldHandshakes(bool on) { m_holdHandshakes = on; }
    // Lets every handshake held so far go through, as a slow edge answers at last (and stops holding).
    void releaseHeldHandshakes();
    int heldHandshakes() const; // connections accepted and held, still open
    // The "streams" of each handshake held whose request has come in, in the order they came, so that a
    // test can let them through one at a time, in the order it chooses.
    QStringList heldStreams() const;
    // Lets the one held handshake whose "streams" are `streams` go through, the others still held;
    // false when there is none. Holding goes on for the connections that come next.
    bool releaseHeldHandshake(const QString &streams);

    bool waitForClients(int count, int timeoutMs = 5000);
    bool waitForHandshakes(int count, int timeoutMs = 5000);
    bool waitForReceived(int count, int timeoutMs = 5000);

private:
    void onNewTcpConnection();
    void onNewConnection();
    bool isSilenced(const QWebSocket *client) const;

    // The listener is a plain TCP server that hands each connection to the WebSocket server, so that
    // the connection's socket stays at hand: reading from it is how a client is served at all.
    QTcpServer *m_listener = nullptr;
    QWebSocketServer *m_server = nullptr;
    bool m_running = false;
    bool m_closeOnAccept = false;
    bool m_holdHandshakes = false;
    QList<QPointer<QTcpSocket>> m_connections; // every accepted connection, held or handed over
    QList<QPointer<QTcpSocket>> m_held;        // those held and not handed over yet
    QList<QPointer<QWebSocket>> m_silenced;
    quint16 m_port = 0;
    QList<QPair<QPointer<QWebSocket>, QString>> m_clients; // client, its streams
    QList<Handshake> m_handshakes;
    QStringList m_received;
    QHash<QString, QByteArray> m_answers;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};
