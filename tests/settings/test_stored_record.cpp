/*
 * Table-driven tests for the stored-record reader. plainDecimalNumber must accept only a bare
 * decimal, whatever the default locale is. Each StoredRecord getter must read a member either in
 * its own JSON form or as its text, and must return its fallback otherwise. inWrongForm must
 * report whether the record was marked while being built or read. Each _data slot feeds its
 * namesake one row at a time through QFETCH.
 */
#include "settings/stored_record.h"
#include "tests/support/test_main.h"

#include <QJsonArray>
#include <QLocale>

#include <limits>

class TestStoredRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a text with whether it reads as a number and, if it does, the double
    // expected. Rejected rows carry 0.0, which the test never compares. Every accepted row uses
    // ASCII digits, an optional leading minus and a point only between digits. Signs, blanks,
    // exponents, commas, bare or doubled points, named specials, digits outside ASCII and an
    // overflowing run of digits are all refused.
    void theTextOfANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "40" << true << 40.0;
        QTest::newRow("thousands") << "5000" << true << 5000.0;
        QTest::newRow("fraction") << "0.5" << true << 0.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("negative fraction") << "-0.125" << true << -0.125;
        QTest::newRow("leading zeros") << "007" << true << 7.0;
        QTest::newRow("many decimals") << "0.00001234" << true << 0.00001234;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("minus alone") << "-" << false << 0.0;
        QTest::newRow("blank before") << " 40" << false << 0.0;
        QTest::newRow("blank after") << "40 " << false << 0.0;
        QTest::newRow("line break after") << "40\n" << false << 0.0;
        QTest::newRow("plus sign") << "+3" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
        QTest::newRow("decimal comma") << "0,5" << false << 0.0;
        QTest::newRow("grouping") << "5,000" << false << 0.0;
        QTest::newRow("point first") << ".5" << false << 0.0;
        QTest::newRow("point last") << "5." << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("words") << "forty" << false << 0.0;
        QTest::newRow("other digits") << QString::fromUtf8("\u0664\u0660") << false << 0.0;
        // Four hundred nines exceed the largest finite double, about 1.8e308, so this text must be
        // refused rather than read as a value.
        QTest::newRow("beyond a double") << QString(400, QLatin1Char('9')) << false << 0.0;
    }

    void theTextOfANumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        // An empty optional means the text was refused. has_value is compared first, so *read is
        // only dereferenced on rows that expect a number.
        const std::optional<double> read = plainDecimalNumber(text);
        QCOMPARE(read.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*read, value);
    }

    // The user's locale never changes what "0.5" means.
    void theTextOfANumberIgnoresTheLocale()
    {
        // The current default is copied so that it can be put back once the two reads are done.
        const QLocale before;
        // Brazilian Portuguese writes a comma as its decimal separator, so a locale-aware reader
        // would take "0,5" as a half.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const std::optional<double> half = plainDecimalNumber(QStringLiteral("0.5"));
        const std::optional<double> comma = plainDecimalNumber(QStringLiteral("0,5"));
        // The locale is restored before any check, because a failing QCOMPARE returns from the
        // slot and would leave Brazilian Portuguese as the default for every later test.
        QLocale::setDefault(before);
        QCOMPARE(half, std::optional<double>(0.5));
        QVERIFY(!comma);
    }

    // One member of each kind, in every form: what it reads as, and whether the record is marked.
    void membersReadByTheirForm_data()
    {
        // kind picks the getter, and value is stored under "m" unless it is Undefined. read is the
        // getter's result rendered as text, and wrong is the state inWrongForm must report
        // afterwards.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("read"); // as text; "-" for the fallback
        QTest::addColumn<bool>("wrong");

        QTest::newRow("number: number") << "number" << QJsonValue(12.5) << "12.5" << false;
        QTest::newRow("number: its text") << "number" << QJsonValue("12.5") << "12.5" << false;
        // Undefined makes the test leave "m" out of the object, while QJsonValue() stores an
        // explicit null. For the optional number getter, both fall back without marking the
        // record.
        QTest::newRow("number: missing") << "number" << QJsonValue(QJsonValue::Undefined) << "-" << false;
        QTest::newRow("number: null") << "number" << QJsonValue() << "-" << false;
        QTest::newRow("number: words") << "number" << QJsonValue("abc") << "-" << true;
        QTest::newRow("number: true") << "number" << QJsonValue(true) << "-" << true;
        QTest::newRow("number: array") << "number" << QJsonValue(QJsonArray{1}) << "-" << true;
        // An infinite double held in the JSON value counts as the wrong form: the fallback comes
        // back and the record is marked.
        QTest::newRow("number: infinite")
            << "number" << QJsonValue(std::numeric_limits<double>::infinity()) << "-" << true;
        // Negative zero, whether stored as a double or as text, must render as "0" and leave the
        // record unmarked.
        QTest::newRow("number: negative zero") << "number" << QJsonValue(-0.0) << "0" << false;
        QTest::newRow("number: negative zero as text") << "number" << QJsonValue("-0") << "0" << false;
        QTest::newRow("required: number") << "required" << QJsonValue(12.5) << "12.5" << false;
        QTest::newRow("required: its text") << "required" << QJsonValue("40") << "40" << false;
        QTest::newRow("required: zero") << "required" << QJsonValue(0) << "0" << false;
        QTest::newRow("required: negative zero as text") << "required" << QJsonValue("-0.0") << "0" << false;
        // requiredNumber takes no fallback. A missing, null or unreadable member reads as 0 and
        // marks the record, unlike the optional number getter, which leaves a missing or null
        // member unmarked.
        QTest::newRow("required: missing") << "required" << QJsonValue(QJsonValue::Undefined) << "0" << true;
        QTest::newRow("required: null") << "required" << QJsonValue() << "0" << true;
        QTest::newRow("required: words") << "required" << QJsonValue("abc") << "0" << true;
        // 1700000000123 is below 2^53, so the double holds it exactly and the whole-number getter
        // has nothing to round.
        QTest::newRow("whole: number") << "whole" << QJsonValue(1700000000123.0) << "1700000000123" << false;
        QTest::newRow("whole: its text") << "whole" << QJsonValue("-42") << "-42" << false;
        // 9223372036854775807 is the largest qint64 (2^63 − 1). The next row's text is one more
        // than that and must be refused.
        QTest::newRow("whole: largest text")
            << "whole" << QJsonValue("9223372036854775807") << "9223372036854775807" << false;
        QTest::newRow("whole: text past 64 bits")
            << "whole" << QJsonValue("9223372036854775808") << "-" << true;
        // As a double, 2^63 is one past the qint64 range, so the fallback comes back and the
        // record is marked.
        QTest::newRow("whole: number at 2^63") << "whole" << QJsonValue(9223372036854775808.0) << "-" << true;
        QTest::newRow("whole: a fraction as text") << "whole" << QJsonValue("12.5") << "-" << true;
        QTest::newRow("whole: blank text") << "whole" << QJsonValue(" 5") << "-" << true;
        QTest::newRow("text: text") << "text" << QJsonValue("AAPL") << "AAPL" << false;
        // The text getter does not turn a number into text: 7 falls back and marks the record,
        // while null falls back unmarked.
        QTest::newRow("text: number") << "text" << QJsonValue(7) << "-" << true;
        QTest::newRow("text: null") << "text" << QJsonValue() << "-" << false;
        QTest::newRow("flag: true") << "flag" << QJsonValue(true) << "true" << false;
        // Only a JSON boolean counts as a flag; the text "yes" and the number 1 are both refused.
        QTest::newRow("flag: yes") << "flag" << QJsonValue("yes") << "-" << true;
        QTest::newRow("flag: 1") << "flag" << QJsonValue(1) << "-" << true;
        // The array's size is what the test reports, so {1, 2} shows as "2". An empty array would
        // also render as "-".
        QTest::newRow("array: array") << "array" << QJsonValue(QJsonArray{1, 2}) << "2" << false;
        QTest::newRow("array: object") << "array" << QJsonValue(QJsonObject{{"a", 1}}) << "-" << true;
        QTest::newRow("array: missing") << "array" << QJsonValue(QJsonValue::Undefined) << "-" << false;
    }

    // Each getter gets a sentinel fallback (-1.0, -1, "-" or false) that no accepted row produces,
    // so seeing the sentinel means the fallback was used. requiredNumber is the only getter called
    // without a fallback.
    void membersReadByTheirForm()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonValue, value);
        QFETCH(QString, read);
        QFETCH(bool, wrong);
        // An unrelated member sits beside "m", so the object is never empty, even on the rows that
        // leave "m" out.
        QJsonObject object{{"other", 1}};
        if (!value.isUndefined())
            object.insert(QStringLiteral("m"), value);
        StoredRecord record(object);
        const QLatin1String key("m");
        QString got;
        if (kind == QLatin1String("number")) {
            const double number = record.number(key, -1.0);
            // 'g' with 17 significant digits prints a double precisely enough to tell apart any
            // two values, and it drops trailing zeros, so 12.5 shows as "12.5".
            got = number == -1.0 ? QStringLiteral("-") : QString::number(number, 'g', 17);
        } else if (kind == QLatin1String("required")) {
            got = QString::number(record.requiredNumber(key), 'g', 17);
        } else if (kind == QLatin1String("whole")) {
            const qint64 number = record.wholeNumber(key, -1);
            got = number == -1 ? QStringLiteral("-") : QString::number(number);
        } else if (kind == QLatin1String("text")) {
            got = record.text(key, QStringLiteral("-"));
        } else if (kind == QLatin1String("flag")) {
            const bool flag = record.flag(key, false);
            got = flag ? QStringLiteral("true") : QStringLiteral("-");
        } else {
            const QJsonArray array = record.array(key);
            got = array.isEmpty() ? QStringLiteral("-") : QString::number(array.size());
        }
        QCOMPARE(got, read);
        QCOMPARE(record.inWrongForm(), wrong);
    }

    // A record built from any JSON value other than an object is marked at once, with no getter
    // called; this includes null and an empty array. Only an object, even an empty one, leaves it
    // unmarked.
    void anElementThatIsNoObjectIsInTheWrongForm_data()
    {
        QTest::addColumn<QJsonValue>("element");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("object") << QJsonValue(QJsonObject()) << false;
        QTest::newRow("text") << QJsonValue("AAPL") << true;
        QTest::newRow("number") << QJsonValue(7) << true;
        QTest::newRow("null") << QJsonValue() << true;
        QTest::newRow("array") << QJsonValue(QJsonArray()) << true;
    }

    void anElementThatIsNoObjectIsInTheWrongForm()
    {
        QFETCH(QJsonValue, element);
        QFETCH(bool, wrong);
        QCOMPARE(StoredRecord(element).inWrongForm(), wrong);
    }
};

MVX_TEST_MAIN(TestStoredRecord)
#include "test_stored_record.moc"
