#include "tests/support/fake_websocket_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <functional>
#include <utility>

namespace {
// These variables are redirected by the constructor and restored by the destructor.
const char *const kStreamVariables[] = {"MVX_BINANCE_STREAM_URL", "MVX_ITICK_URL"};

// Checks `done` before the deadline, so a condition that already holds returns true even with a
// zero timeout. Between checks it processes events for up to 20 ms, so queued socket signals are
// delivered while the test waits, then sleeps 2 ms.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
} // namespace

// A linear search: when a name repeats, the first entry wins.
QByteArray FakeWebSocketServer::Handshake::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

FakeWebSocketServer::FakeWebSocketServer()
{
    // This server never listens itself. It only takes the connections handed to it through
    // handleConnection().
    m_server = new QWebSocketServer(QStringLiteral("fake"), QWebSocketServer::NonSecureMode, this);
    m_listener = new QTcpServer(this);
    // Port 0 lets the system pick a free port. m_port keeps it so that accept() can listen again
    // on the same port after refuse().
    m_running = m_listener->listen(QHostAddress::LocalHost, 0);
    m_port = m_listener->serverPort();
    connect(m_listener, &QTcpServer::newConnection, this, [this]() { onNewTcpConnection(); });
    connect(m_server, &QWebSocketServer::newConnection, this, [this]() { onNewConnection(); });
    // Each old value is saved before it is overwritten. nullopt marks an unset variable, so the
    // destructor unsets it rather than setting it to an empty value.
    for (const char *name : kStreamVariables) {
        m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name)
                                              ? std::optional<QByteArray>(qgetenv(name))
                                              : std::nullopt});
        // url() depends on m_port, which is why the listener must already be listening at this
        // point.
        qputenv(name, url().toUtf8());
    }
}

FakeWebSocketServer::~FakeWebSocketServer()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    // Clients are aborted with no WebSocket close handshake.
    for (const auto &client : std::as_const(m_clients)) {
        if (client.first)
            client.first->abort();
    }
    for (const QPointer<QTcpSocket> &connection : std::as_const(m_connections)) {
        if (connection)
            connection->abort();
    }
}

QString FakeWebSocketServer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

int FakeWebSocketServer::clientCount() const
{
    int count = 0;
    // Entries are never removed from m_clients. A client that has gone is either null (deleted
    // after its disconnect) or no longer connected, so it must be filtered out here.
    for (const auto &client : m_clients) {
        if (client.first && client.first->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

void FakeWebSocketServer::onNewTcpConnection()
{
    // Loops until no connection is left, since one newConnection signal can stand for several
    // pending connections.
    while (QTcpSocket *connection = m_listener->nextPendingConnection()) {
        m_connections.append(connection);
        // Every connection goes into m_connections, held or not, so dropClients() and
        // silenceClients() can reach the raw socket later.
        if (m_holdHandshakes)
            m_held.append(connection);
        else
            m_server->handleConnection(connection);
    }
}

int FakeWebSocketServer::heldHandshakes() const
{
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const QPointer<QTcpSocket> &connection) {
        return connection && connection->state() == QAbstractSocket::ConnectedState;
    }));
}

void FakeWebSocketServer::releaseHeldHandshakes()
{
    m_holdHandshakes = false;
    // The list is taken out before anything is handed over, so m_held ends up empty. Connections
    // that closed while held are skipped.
    const QList<QPointer<QTcpSocket>> held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket> &connection : held) {
        if (connection && connection->state() == QAbstractSocket::ConnectedState)
            m_server->handleConnection(connection);
    }
}

namespace {
// The "streams" a held connection's handshake asks for, read from the request line it has sent (left
// unread, for the WebSocket server to read once the handshake is let through); empty until that line is
// in.
QString heldRequestStreams(QTcpSocket *connection)
{
    if (!connection || connection->state() != QAbstractSocket::ConnectedState)
        return {};
    // peek() leaves the bytes buffered, so the WebSocket server later reads the whole request. For
    // example, "GET /s?streams=a%2Fb HTTP/1.1" splits into three parts and yields "a/b".
    const QByteArray head = connection->peek(connection->bytesAvailable());
    const qsizetype end = head.indexOf("\r\n");
    if (end < 0)
        return {};
    const QList<QByteArray> parts = head.left(end).split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET")
        return {};
    return QUrlQuery(QUrl::fromEncoded(parts.at(1)))
        .queryItemValue(QStringLiteral("streams"), QUrl::FullyDecoded);
}
} // namespace

QStringList FakeWebSocketServer::heldStreams() const
{
    QStringList out;
    for (const QPointer<QTcpSocket> &connection : m_held) {
        const QString streams = heldRequestStreams(connection);
        if (!streams.isEmpty())
            out << streams;
    }
    return out;
}

bool FakeWebSocketServer::releaseHeldHandshake(const QString &streams)
{
    // Only the first held connection that matches is released.
    for (qsizetype at = 0; at < m_held.size(); ++at) {
        const QPointer<QTcpSocket> connection = m_held.at(at);
        if (heldRequestStreams(connection) != streams)
            continue;
        m_held.removeAt(at);
        m_server->handleConnection(connection);
        return true;
    }
    return false;
}

bool FakeWebSocketServer::isSilenced(const QWebSocket *client) const
{
    for (const QPointer<QWebSocket> &silenced : m_silenced) {
        if (silenced == client)
            return true;
    }
    return false;
}

void FakeWebSocketServer::silenceClients()
{
    for (const auto &client : std::as_const(m_clients)) {
        if (!client.first || client.first->state() != QAbstractSocket::ConnectedState)
            continue;
        m_silenced.append(client.first);
        // The WebSocket reads its connection only when told there is something to read; untold, it
        // reads nothing, so it neither sees messages nor answers pings.
        for (const QPointer<QTcpSocket> &connection : std::as_const(m_connections)) {
            // A client is matched to its TCP socket by the peer port, both ends being the same
            // loopback connection. Removing every readyRead receiver stops the WebSocket from ever
            // reading again.
            if (connection && connection->peerPort() == client.first->peerPort())
                disconnect(connection, &QIODevice::readyRead, nullptr, nullptr);
        }
    }
}

void FakeWebSocketServer::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // Reparenting ties the socket's lifetime to this server.
        socket->setParent(this);
        const QNetworkRequest request = socket->request();
        Handshake handshake;
        handshake.path = request.url().path();
        handshake.streams =
            QUrlQuery(request.url()).queryItemValue(QStringLiteral("streams"), QUrl::FullyDecoded);
        for (const QByteArray &name : request.rawHeaderList())
            handshake.headers.append({name, request.rawHeader(name)});
        m_handshakes.append(handshake);
        m_clients.append({socket, handshake.streams});
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
            m_received.append(text);
            const QString ac =
                QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("ac")).toString();
            if (m_answers.contains(ac))
                socket->sendTextMessage(QString::fromUtf8(m_answers.value(ac)));
        });
        // deleteLater() nulls the QPointer entries that refer to the socket, which is why every
        // list here checks for null.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // A close, not an abort: the handshake reply still reaches the client before the close.
        if (m_closeOnAccept)
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void FakeWebSocketServer::send(const QByteArray &text)
{
    for (const auto &client : std::as_const(m_clients)) {
        if (client.first && client.first->state() == QAbstractSocket::ConnectedState &&
            !isSilenced(client.first))
            client.first->sendTextMessage(QString::fromUtf8(text));
    }
}

void FakeWebSocketServer::sendToStream(const QString &stream, const QByteArray &text)
{
    for (const auto &client : std::as_const(m_clients)) {
        if (client.first && client.first->state() == QAbstractSocket::ConnectedState &&
            !isSilenced(client.first) && client.second.split(QLatin1Char('/')).contains(stream))
            client.first->sendTextMessage(QString::fromUtf8(text));
    }
}

void FakeWebSocketServer::dropClients()
{
    for (const auto &client : std::as_const(m_clients)) {
        if (client.first)
            client.first->abort();
    }
    // Held handshakes too: their connections never became clients.
    for (const QPointer<QTcpSocket> &connection : std::as_const(m_connections)) {
        if (connection)
            connection->abort();
    }
}

void FakeWebSocketServer::refuse()
{
    // Only new connections are refused. Connections already accepted stay open.
    m_listener->close();
}

bool FakeWebSocketServer::accept()
{
    // Returns true straight away while still listening. Listening again fails if the port has been
    // taken in the meantime.
    return m_listener->isListening() || m_listener->listen(QHostAddress::LocalHost, m_port);
}

bool FakeWebSocketServer::waitForClients(int count, int timeoutMs)
{
    // `count` is captured by reference, which is fine because waitFor() returns before this call
    // does.
    return waitFor([&]() { return clientCount() >= count; }, timeoutMs);
}

bool FakeWebSocketServer::waitForHandshakes(int count, int timeoutMs)
{
    return waitFor([&]() { return m_handshakes.size() >= count; }, timeoutMs);
}

bool FakeWebSocketServer::waitForReceived(int count, int timeoutMs)
{
    return waitFor([&]() { return m_received.size() >= count; }, timeoutMs);
}
