#include "shell/main_window.h"
#include "shell/message_bar.h"
#include "tests/support/loopback_services.h"
#include "tests/support/painted_texts.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QLabel>
#include <QSemaphore>
#include <QStatusBar>

namespace {
const QString kEllipsis = QString(QChar(0x2026));

// What `bar` paints itself, its children left out, as one text with the right edge of what it painted.
struct OwnPainting
{
    QString text;
    qreal right = 0.0;
    bool clipped = false;
};

OwnPainting ownPainting(QStatusBar *bar)
{
    PaintedTexts device(bar->size());
    bar->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    OwnPainting painted;
    for (const PaintedTexts::Item &item : device.items()) {
        painted.text += item.text;
        painted.right = std::max(painted.right, item.rect.right());
        painted.clipped = painted.clipped || item.cut;
    }
    return painted;
}

// Whether `shown` is `whole`, or its start cut with "…".
bool wholeOrCut(const QString &shown, const QString &whole)
{
    if (shown == whole)
        return true;
    return shown.size() > 1 && shown.endsWith(kEllipsis) && whole.startsWith(shown.chopped(1));
}
// Holds every later write of the window's own until it goes, so that none of its saves (the language, a
// provider's answer) succeeds and puts out a mark a test noted by hand. Those already asked for end first.
class HeldSaves
{
public:
    explicit HeldSaves(MainWindow &window) : m_window(window)
    {
        window.flushSaves();
        window.saveWriter.beforeWrite = [this](const QString &) {
            // Ten seconds at most, so that a write held by mistake fails the test instead of hanging it.
            m_release.tryAcquire(1, 10000);
        };
    }
    ~HeldSaves()
    {
        m_release.release(1000);
        m_window.flushSaves();
        m_window.saveWriter.beforeWrite = {};
    }

private:
    MainWindow &m_window;
    QSemaphore m_release;
};

void showAgainIfReplaced(QStatusBar *bar, const QString &message)
{
    if (bar->currentMessage() != message)
        bar->showMessage(message);
}
} // namespace

// The status bar holds a passing message and, beside it, the lasting "Not saved" mark: each reads
// whole or cut with "…", and the message ends before the mark begins.
class TestMessageBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMessageNeverRunsIntoTheMark_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("messageWhole");
        for (const char *language : {"en", "pt_BR"}) {
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720), QSize(1320, 820)}) {
                const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                QTest::addRow("%s, %s, a failed save", language, qPrintable(at))
                    << QString::fromLatin1(language) << size << QStringLiteral("File too large") << false;
                // A reason as long as a system's may be: the mark gives way too, and stays whole or cut.
                QTest::addRow("%s, %s, a long reason", language, qPrintable(at))
                    << QString::fromLatin1(language) << size
                    << QStringLiteral("Input/output error ").repeated(12) << false;
            }
        }
    }

    void aMessageNeverRunsIntoTheMark()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, reason);
        LoopbackServices services;
        TempHome home;
        MainWindow window;
        window.setLanguage(language);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A save that fails writes its long line to the console and the bar, and lights the mark. The
        // window's own saves of the same file end on the writer's thread whenever they end, and each that
        // succeeds would rightly put the mark out: they are held meanwhile.
        const HeldSaves held(window);
        window.noteSaveResult(home.appConfigDir() + QStringLiteral("/local.json"), false, reason, true);
        QStatusBar *bar = window.statusBar();
        const QString message = bar->currentMessage();
        QVERIFY(message.size() > 100);
        QLabel *mark = window.saveFailureLabel;
        QVERIFY(mark && mark->isVisible());
        // Laid out once shown: whole where the bar has room, else half the bar.
        QTRY_VERIFY2(mark->width() >= std::min(mark->sizeHint().width(), bar->width() / 2),
                     qPrintable(QStringLiteral("mark %1 of %2, bar %3, %4")
                                    .arg(mark->width())
                                    .arg(mark->sizeHint().width())
                                    .arg(bar->width())
                                    .arg(mark->isVisible() ? "shown" : "hidden")));
        // The window's own work goes on meanwhile, and a news refresh may have put its line in the bar:
        // the long line is the one to read beside the mark.
        showAgainIfReplaced(bar, message);

        const OwnPainting painted = ownPainting(bar);
        QVERIFY2(wholeOrCut(painted.text, message), qPrintable(painted.text));
        QVERIFY2(!painted.clipped, qPrintable(painted.text));
        // A blank's width at least between the two.
        const int gap = bar->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        QVERIFY2(painted.right + gap <= mark->x(),
                 qPrintable(QStringLiteral("%1 + %2 > %3").arg(painted.right).arg(gap).arg(mark->x())));

        const QList<PaintedTexts::Item> markItems = PaintedTexts::itemsOf(*mark);
        QString markText;
        for (const PaintedTexts::Item &item : markItems) {
            markText += item.text;
            QVERIFY2(!item.cut && item.rect.right() <= mark->width() + 0.5, qPrintable(item.text));
        }
        QVERIFY2(wholeOrCut(markText, mark->text()), qPrintable(markText));
        QVERIFY(mark->x() + mark->width() <= bar->width());
    }

    // A short message beside the mark, or any message without it, reads whole.
    void aShortMessageReadsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withMark");
        for (const char *language : {"en", "pt_BR"})
            for (bool withMark : {false, true})
                QTest::addRow("%s, %s", language, withMark ? "beside the mark" : "alone")
                    << QString::fromLatin1(language) << withMark;
    }

    void aShortMessageReadsWhole()
    {
        QFETCH(QString, language);
        QFETCH(bool, withMark);
        LoopbackServices services;
        TempHome home;
        MainWindow window;
        window.setLanguage(language);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const HeldSaves held(window);
        if (withMark)
            window.noteSaveResult(home.appConfigDir() + QStringLiteral("/local.json"), false,
                                  QStringLiteral("File too large"), true);
        window.appendEventLog(QStringLiteral("Quotes refreshed"));
        if (withMark)
            QTRY_VERIFY(window.saveFailureLabel->width() >= window.saveFailureLabel->sizeHint().width());
        showAgainIfReplaced(window.statusBar(), QStringLiteral("Quotes refreshed"));
        QCOMPARE(ownPainting(window.statusBar()).text, QStringLiteral("Quotes refreshed"));
    }
};

MVX_TEST_MAIN(TestMessageBar)
#include "test_message_bar.moc"
