#pragma once

class QApplication;

// Organisation and application names decide the standard configuration and cache locations, so the
// terminal and every test that builds its window set them through this one function.
void applyApplicationIdentity(QApplication &app);

// The compiled-in window icon's resource path.
extern const char *const kWindowIconResource;

// Under a file-size limit (ulimit -f) the kernel would end the process at its first write past it, window
// and unsaved session with it. With this in place such a write fails with EFBIG instead and goes the way of
// every failed save. The signal is caught by a handler that does nothing rather than ignored: an ignored
// signal would stay ignored in every program the terminal starts (the browser it opens for a link), while a
// caught one goes back to its default there. Returns false where the handler could not be installed.
bool keepFileSizeLimitFromEndingTheProcess();
