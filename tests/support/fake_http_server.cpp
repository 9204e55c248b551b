/*
 * Serves scripted HTTP replies on a localhost port for tests and records every request it gets.
 * After start() binds a listening socket, handleRequest logs each parsed request and picks its
 * reply in replyFor. The order is a custom handler, then a one-shot queue per path, then a
 * standing reply per path, then a default 404 text. Replies are written as raw HTTP/1.1 by
 * writeReply. A reply can instead be held until releaseHeldReplies, hang, drop the connection,
 * drip forever, arrive late or promise more bytes than it sends. Connections kept open this way
 * are tracked so that counts can be read and the destructor can abort them.
 */
#include "tests/support/fake_http_server.h"

#include <QDeadlineTimer>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <utility>

// Only status, body and Content-Type are set; the other fields keep their defaults.
FakeReply FakeReply::json(const QByteArray &body, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

FakeReply FakeReply::text(const QByteArray &body, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", "text/plain"}};
    return reply;
}

// Nothing is ever written, so the connection stays open until the client gives up or the server is
// destroyed.
FakeReply FakeReply::hanging()
{
    FakeReply reply;
    reply.hang = true;
    return reply;
}

FakeReply FakeReply::dripping(int everyMs)
{
    FakeReply reply;
    reply.dripEveryMs = everyMs;
    return reply;
}

// Names match without regard to case, and the first match wins. A missing header gives an empty
// array, the same as a header that is present but empty.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

FakeHttpServer::FakeHttpServer()
{
    m_defaultReply = FakeReply::text("not found", 404);
}

// Aborting resets the held connections, so a client still waiting on one sees it end.
FakeHttpServer::~FakeHttpServer()
{
    for (const auto &socket : std::as_const(m_heldSockets)) {
        if (socket)
            socket->abort();
    }
    for (const auto &held : std::as_const(m_heldReplies)) {
        if (held.first)
            held.first->abort();
    }
}

// Only sockets still connected are counted; entries for closed or deleted sockets stay in the list
// but are skipped.
int FakeHttpServer::openHeldConnections() const
{
    int open = 0;
    for (const auto &socket : m_heldSockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

int FakeHttpServer::heldReplies() const
{
    return int(std::count_if(m_heldReplies.cbegin(), m_heldReplies.cend(), [](const auto &held) {
        return held.first && held.first->state() == QAbstractSocket::ConnectedState;
    }));
}

void FakeHttpServer::releaseHeldReplies()
{
    // Emptying the list first means each held reply is sent at most once. Entries whose client
    // already left are dropped without a write.
    const auto held = std::exchange(m_heldReplies, {});
    for (const auto &[socket, reply] : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            writeReply(socket, reply);
    }
}

bool FakeHttpServer::start()
{
    m_tcp = new QTcpServer(this);
    // Port 0 lets the system pick a free port, which is kept so that baseUrl and a later re-listen
    // use the same one.
    if (!m_tcp->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_tcp->serverPort();
    bind(m_tcp);
    return true;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeHttpServer::setReply(const QString &path, const FakeReply &reply)
{
    // Replaces any standing reply for the path. Paths are compared in fully encoded form, without
    // the query.
    m_replies.insert(path, reply);
}

void FakeHttpServer::enqueueReply(const QString &path, const FakeReply &reply)
{
    // Queued replies are used once each, first in first out, and take precedence over the standing
    // reply.
    m_queued[path].enqueue(reply);
}

void FakeHttpServer::setRefuseConnections(bool refuse)
{
    if (!m_tcp)
        return;
    if (refuse) {
        m_tcp->close();
        // Kept-alive connections would otherwise still be served.
        const auto sockets = m_tcp->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
    } else if (!m_tcp->isListening()) {
        // Listening again on the remembered port keeps baseUrl valid for the test.
        m_tcp->listen(QHostAddress::LocalHost, m_port);
    }
}

QList<RecordedRequest> FakeHttpServer::requestsFor(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    // qWaitFor runs the event loop, so requests are accepted and recorded while it waits. The
    // count covers requests to every path.
    return QTest::qWaitFor([&]() { return m_requests.size() >= count; }, timeoutMs);
}

FakeReply FakeHttpServer::replyFor(const RecordedRequest &request)
{
    // A handler answers everything, so queues and standing replies are ignored while one is set.
    if (m_handler)
        return m_handler(request);
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->dequeue();
    auto standing = m_replies.constFind(request.path);
    if (standing != m_replies.constEnd())
        return *standing;
    return m_defaultReply;
}

bool FakeHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    const QUrl url = request.url();
    // The enum key is upper-cased to give the wire form, for example Get becomes "GET".
    recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                     static_cast<int>(request.method())))
                          .toUpper();
    recorded.path = url.path(QUrl::FullyEncoded);
    recorded.query = url.query(QUrl::FullyEncoded);
    // For example, path "/a" with query "x=1" gives "/a?x=1".
    recorded.rawTarget =
        recorded.query.isEmpty() ? recorded.path : recorded.path + QLatin1Char('?') + recorded.query;
    recorded.headers = request.headers();
    recorded.body = request.body();
    // The request is recorded before any reply, so dropped or hanging requests are still counted.
    m_requests.append(recorded);

    const FakeReply reply = replyFor(recorded);
    // The checks run in a fixed order, so a reply flagged both held and hang is treated as held.
    if (reply.held) {
        m_heldReplies.append({socket, reply});
        return true;
    }
    if (reply.hang) {
        m_heldSockets.append(socket);
        return true;
    }
    if (reply.drop) {
        socket->abort();
        return true;
    }
    if (reply.dripEveryMs > 0) {
        m_heldSockets.append(socket);
        writeReply(socket, reply);
        return true;
    }
    if (reply.delayMs > 0) {
        // The guard keeps the timer from writing to a socket that closed during the delay.
        QPointer<QTcpSocket> guarded(socket);
        m_heldSockets.append(guarded);
        QTimer::singleShot(reply.delayMs, this, [guarded, reply]() {
            if (guarded)
                writeReply(guarded, reply);
        });
        return true;
    }
    writeReply(socket, reply);
    // A Content-Length larger than the body leaves the client waiting for bytes that never come,
    // so the socket is tracked for the destructor.
    if (reply.announcedLength > reply.body.size())
        m_heldSockets.append(socket);
    return true;
}

void FakeHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Q_UNUSED(request);
    writeReply(socket, m_defaultReply);
}

void FakeHttpServer::writeReply(QTcpSocket *socket, const FakeReply &reply)
{
    // Only the answer is written by hand; parsing requests is left to the HTTP server module.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    bool hasContentType = false;
    for (const auto &header : reply.headers) {
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            hasContentType = true;
        out += header.first + ": " + header.second + "\r\n";
    }
    if (!hasContentType)
        out += "Content-Type: application/octet-stream\r\n";
    if (reply.dripEveryMs > 0) {
        // No length to run out and no last chunk: only the client can end it.
        out += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(out);
        // The timer is parented to the socket, so it is deleted along with the socket.
        auto *drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("1\r\n \r\n");
        });
        drip->start(reply.dripEveryMs);
        return;
    }
    if (reply.chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        constexpr qsizetype kChunk = 1024 * 1024;
        // For example, a 2.5 MiB body goes out as chunks of sizes 100000, 100000 and 80000 in hex,
        // then the terminating "0" chunk. An empty body sends only that terminator.
        for (qsizetype at = 0; at < reply.body.size(); at += kChunk) {
            const QByteArray chunk = reply.body.mid(at, kChunk);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
    } else {
        // A negative announcedLength means the real body size is sent as the length.
        const qint64 length = reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size();
        out += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        out += reply.body;
    }
    // Everything but the final byte is written now, and the last byte follows after the delay. For
    // a chunked reply that last byte is the closing "\n".
    if (reply.lastByteDelayMs > 0 && !out.isEmpty()) {
        const QByteArray last = out.right(1);
        out.chop(1);
        QTimer::singleShot(reply.lastByteDelayMs, socket, [socket, last] { socket->write(last); });
    }
    socket->write(out);
}
