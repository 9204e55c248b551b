/*
 * Sets the application's organization, name, version and window icon, and installs a handler so
 * that writing past the file size limit fails instead of ending the process.
 */
#include "app/app_identity.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

const char *const kWindowIconResource = ":/icons/icons/murvex_terminal.png";

void applyApplicationIdentity(QApplication &app)
{
    // The resource lives in a static library: make sure its initialiser is linked in.
    Q_INIT_RESOURCE(resources);
    app.setOrganizationName(QStringLiteral("Murvex"));
    app.setOrganizationDomain(QStringLiteral("murvex.invalid"));
    app.setApplicationName(QStringLiteral("Terminal Murvex"));
    app.setApplicationVersion(QStringLiteral("0.1.0"));
    app.setWindowIcon(QIcon(QString::fromLatin1(kWindowIconResource)));
}

namespace {
// Its default action ends the process; once this empty handler catches the signal, the oversized
// write returns an error instead.
void writePastTheLimitFails(int) {}
} // namespace

bool keepFileSizeLimitFromEndingTheProcess()
{
#ifdef SIGXFSZ
    // Zero-initialised so sa_flags is 0.
    struct sigaction caught = {};
    caught.sa_handler = writePastTheLimitFails;
    sigemptyset(&caught.sa_mask);
    return ::sigaction(SIGXFSZ, &caught, nullptr) == 0;
#else
    // Without SIGXFSZ there is nothing to install.
    return true;
#endif
}
