#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Tells the events of a socket's current connection from the tail of one the program closed itself.
// Every close of ours advances the generation; an open records the generation it belongs to. Until
// the next open, whatever the closed connection still reports (its disconnected signal above all)
// belongs to a past generation and must have no effect: our own close is never a drop. It also keeps
// when the current connection was last heard from, for the silence watch.
class StreamLink
{
public:
    quint64 generation() const { return m_generation; }
    void closedByUs() { ++m_generation; }
    void opened()
    {
        m_openedAt = m_generation;
        m_connected = false;
        m_symbolData = false;
        m_noDataShown = false;
        heard();
    }
    void connected()
    {
        m_connected = true;
        m_upSince.start();
        heard();
    }
    // Anything the connection brought: its handshake, a message, the answer to a ping.
    void heard()
    {
        m_lastHeard.start();
        m_lastPing.invalidate();
    }
    void pinged() { m_lastPing.start(); }
    // A frame for the stream's own symbol came (a pong or another pair's frame is no data for it).
    void symbolData() { m_symbolData = true; }
    bool hasSymbolData() const { return m_symbolData; }
    // Whether the panel says no data has come for the symbol; cleared by the next open.
    void setNoDataShown(bool shown) { m_noDataShown = shown; }
    bool noDataShown() const { return m_noDataShown; }
    qint64 quietForMs() const { return m_lastHeard.isValid() ? m_lastHeard.elapsed() : 0; }
    qint64 sincePingMs() const { return m_lastPing.isValid() ? m_lastPing.elapsed() : -1; }
    // Whether the current connection got through its handshake: a drop of such a connection is news,
    // a failed (re)connect is only the next step of the back-off.
    bool wasConnected() const { return m_connected; }
    // How long the current connection has been up since its handshake; -1 when it never got there.
    qint64 upForMs() const { return m_connected ? m_upSince.elapsed() : -1; }
    // True while the socket carries the connection opened last and not closed by us since.
    bool isCurrent() const { return m_openedAt == m_generation; }

private:
    quint64 m_generation = 0;
    quint64 m_openedAt = 0;
    bool m_connected = false;
    bool m_symbolData = false;
    bool m_noDataShown = false;
    QElapsedTimer m_upSince;
    QElapsedTimer m_lastHeard;
    QElapsedTimer m_lastPing;
};
