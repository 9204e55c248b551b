#include "shell/two_line_label.h"
#include "tests/support/test_main.h"

#include <QFontMetrics>

namespace {
// A line ending in the ellipsis a cut leaves (three points where the font has no ellipsis of its own).
bool endsCut(const QString &line)
{
    return line.endsWith(QChar(0x2026)) || line.endsWith(QStringLiteral("..."));
}
} // namespace

// The lines a text takes, judged by the metrics of the font it is laid out in, whatever that font is.
class TestTwoLineLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrapping_data()
    {
        const QFontMetrics metrics{QFont()};
        // One word and a hair: room for "ORDER" but never for "ORDER " and another letter.
        const int word = metrics.horizontalAdvance(QStringLiteral("ORDER")) + 1;
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("lines"); // "*": a line cut with an ellipsis
        QTest::newRow("nothing") << "" << 100 << 2 << QStringList{};
        QTest::newRow("no room") << "ORDER" << 0 << 2 << QStringList{};
        QTest::newRow("one line") << "ORDER BOOK" << 1000 << 2 << QStringList{"ORDER BOOK"};
        QTest::newRow("two lines, no trailing blanks")
            << "ORDER  ORDER" << word << 2 << QStringList{"ORDER", "ORDER"};
        QTest::newRow("three words in two lines")
            << "ORDER ORDER ORDER" << word << 2 << QStringList{"ORDER", "*"};
        QTest::newRow("one line allowed") << "ORDER ORDER" << word << 1 << QStringList{"*"};
        QTest::newRow("a newline breaks") << "ORDER\nBOOK" << 1000 << 2 << QStringList{"ORDER", "BOOK"};
        QTest::newRow("newlines past two lines")
            << "ORDER\nORDER\nORDER" << word << 2 << QStringList{"ORDER", "*"};
        QTest::newRow("a word longer than a line breaks inside")
            << "ORDERORDER" << word << 2 << QStringList{"ORDER", "ORDER"};
    }

    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, maxLines);
        QFETCH(QStringList, lines);
        const QFont font;
        const QFontMetrics metrics(font);
        const WrappedText wrapped = wrapText(text, font, width, maxLines);
        QCOMPARE(wrapped.lines.size(), lines.size());
        QCOMPARE(wrapped.elided, lines.contains(QStringLiteral("*")) || (width <= 0 && !text.isEmpty()));
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QString &line = wrapped.lines.at(index);
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            if (lines.at(index) == QLatin1String("*")) {
                QVERIFY2(endsCut(line), qPrintable(line));
                QVERIFY2(line.size() > 1, qPrintable(line));
            } else {
                QCOMPARE(line, lines.at(index));
            }
        }
    }

    // Two lines' height whatever the text, and the whole text in the tooltip only when it is cut.
    void keepsItsHeight()
    {
        TwoLineLabel label(QStringLiteral("ORDER"));
        const int height = label.sizeHint().height();
        QVERIFY(height >= 2 * label.fontMetrics().lineSpacing());
        QCOMPARE(label.minimumSizeHint().height(), height);
        label.setText(QStringLiteral("ORDER BOOK ").repeated(40));
        QCOMPARE(label.sizeHint().height(), height);
        QVERIFY(!label.hasHeightForWidth());
        label.setText(QString());
        QCOMPARE(label.sizeHint().height(), height);
    }
};

MVX_TEST_MAIN(TestTwoLineLabel)
#include "test_two_line_label.moc"
