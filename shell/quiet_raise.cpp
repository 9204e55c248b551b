#include "shell/quiet_raise.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

void raiseWithoutTakingKeys(QWidget *window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!window->isVisible()) {
        const QPointer<QWidget> users = QApplication::activeWindow();
        window->show();
        const QPointer<QWindow> handle = window->windowHandle();
        if (users && users != window && handle) {
            // Lives with the window, and only until the window is on screen: every activation after
            // that is the user's own.
            auto *handBack = new QObject(window);
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, handBack,
                             [handBack, handle, users](QWindow *focused) {
                                 if (!handle || handle->isExposed()) {
                                     handBack->deleteLater();
                                     return;
                                 }
                                 if (focused == handle && users && users->isVisible())
                                     users->activateWindow();
                             });
        }
    }
    window->raise();
}

namespace {

class ModalReach : public QObject
{
public:
    explicit ModalReach(QWidget *window) : QObject(window), window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent when a modal dialog opens over the window, and when the window is made while one stands,
        // before it is shown: then the desktop, too, learns it as the dialog's own.
        if (watched == window && event->type() == QEvent::WindowBlocked) {
            QWindow *modal = QGuiApplication::modalWindow();
            QWindow *handle = window->windowHandle();
            if (modal && handle && modal != handle)
                handle->setTransientParent(modal);
        }
        return false;
    }

private:
    QWidget *window;
};

} // namespace

void stayReachableBesideModalDialogs(QWidget *window)
{
    new ModalReach(window);
}
