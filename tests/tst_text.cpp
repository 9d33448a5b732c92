/*
 * Table-driven Qt tests that pin down how text is padded and how a time held as a fraction of a
 * day is split into fields and printed. Each test function runs once per row of its _data() table,
 * fetches the inputs by column name, calls one function from the text headers and compares the
 * result with the expected column. The last pair chains the two time functions, so that decoding
 * and formatting are also checked together, rounding included. No state passes from one row to the
 * next.
 */
#include "text/__Date.h"
#include "text/__Str.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// Times go into DecodeElapsed as days, so 1.0 is 24 hours and one millisecond is 1 / 86400000.
constexpr double MSecsPerDay = 86400000.0;

// Lets a row state its time in milliseconds. The division can leave the result slightly off, so a
// value that is an exact half here need not be one after it is multiplied back.
double MSecs(double MS)
{
    return MS / MSecsPerDay;
}

// Copies the bytes unchanged, with no text decoding, so a UTF-8 result is compared byte for byte
// with the expected literal.
QByteArray Bytes(const std::string &S)
{
    return QByteArray::fromStdString(S);
}

} // namespace

class TestText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by name: padStr runs once for each row padStr_data adds.
    // Renaming one without the other leaves the test without its rows.
    void padStr_data();
    void padStr();
    void intToStrZero_data();
    void intToStrZero();
    void intToStrPad_data();
    void intToStrPad();
    void decodeElapsed_data();
    void decodeElapsed();
    void elapsedToStr_data();
    void elapsedToStr();
    void decodeThenFormat_data();
    void decodeThenFormat();
};

void TestText::padStr_data()
{
    // QFETCH looks a column up by name and checks its type, so these names and types must match
    // the variables in padStr.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("padChar");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("atRight");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("left") << QByteArray("ab") << ' ' << 5 << false << QByteArray("   ab");
    QTest::newRow("right") << QByteArray("ab") << '*' << 5 << true << QByteArray("ab***");
    QTest::newRow("empty at right") << QByteArray() << '.' << 3 << true << QByteArray("...");
    // A text that already fills the width gets no padding, and a longer one keeps its full length:
    // the width is a minimum, not a limit.
    QTest::newRow("already wide") << QByteArray("abc") << ' ' << 3 << false << QByteArray("abc");
    QTest::newRow("longer is not cut")
        << QByteArray("abcdef") << ' ' << 3 << true << QByteArray("abcdef");
    QTest::newRow("width 0") << QByteArray("x") << ' ' << 0 << false << QByteArray("x");
    // A negative width behaves as 0 and adds nothing.
    QTest::newRow("negative width") << QByteArray("x") << ' ' << -4 << true << QByteArray("x");
    // 255 is the largest width here that still pads: 254 dashes and the one character. The next
    // row asks for 256 and must get the text back unchanged, not a longer result.
    QTest::newRow("width 255") << QByteArray("x") << '-' << 255 << false
                               << QByteArray(254, '-') + "x";
    QTest::newRow("width 256") << QByteArray("x") << '-' << 256 << false << QByteArray("x");
    // Three characters in six bytes: width 5 needs two spaces, while a byte count would find the
    // text wide enough already.
    QTest::newRow("cyrillic left") << QByteArray("Сек") << ' ' << 5 << false << QByteArray("  Сек");
    // 10 characters but 20 bytes: padding must count characters.
    QTest::newRow("cyrillic right")
        << QByteArray("Секундомер") << '_' << 12 << true << QByteArray("Секундомер__");
    QTest::newRow("cyrillic wide enough")
        << QByteArray("Секундомер") << '_' << 10 << true << QByteArray("Секундомер");
    // The euro sign takes three bytes in UTF-8 but counts as one character, so width 2 adds one
    // space.
    QTest::newRow("three-byte char") << QByteArray("€") << ' ' << 2 << false << QByteArray(" €");
}

void TestText::padStr()
{
    QFETCH(QByteArray, text);
    QFETCH(char, padChar);
    QFETCH(int, width);
    QFETCH(bool, atRight);
    QFETCH(QByteArray, expected);

    std::string S = text.toStdString();
    // PadStr changes the string in place, so the row's text is first copied into S.
    PadStr(S, padChar, width, atRight);
    QCOMPARE(Bytes(S), expected);
}

void TestText::intToStrZero_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << 0 << 0 << QByteArray("0");
    QTest::newRow("zero width 2") << 0 << 2 << QByteArray("00");
    QTest::newRow("no padding") << 42 << 0 << QByteArray("42");
    QTest::newRow("padded") << 7 << 3 << QByteArray("007");
    QTest::newRow("not cut") << 100 << 2 << QByteArray("100");
    // The zeros go in front of the whole number, sign included: "-5" has two characters, so width
    // 4 puts two zeros before the minus.
    QTest::newRow("zeros before sign") << -5 << 4 << QByteArray("00-5");
    QTest::newRow("negative width") << 5 << -3 << QByteArray("5");
    QTest::newRow("width 256") << 5 << 256 << QByteArray("5");
    QTest::newRow("INT32_MAX") << std::numeric_limits<int32_t>::max() << 0
                               << QByteArray("2147483647");
    // The smallest value has no positive counterpart in 32 bits, so code that negates it before
    // printing would fail here.
    QTest::newRow("INT32_MIN") << std::numeric_limits<int32_t>::min() << 0
                               << QByteArray("-2147483648");
    // The number takes 11 characters with its sign, so width 12 leaves room for exactly one zero.
    QTest::newRow("INT32_MIN padded")
        << std::numeric_limits<int32_t>::min() << 12 << QByteArray("0-2147483648");
}

void TestText::intToStrZero()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QByteArray, expected);

    QCOMPARE(Bytes(IntToStrZero(value, width)), expected);
}

void TestText::intToStrPad_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<char>("padChar");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("spaces") << 1 << 4 << ' ' << QByteArray("   1");
    QTest::newRow("not cut") << 12345 << 4 << ' ' << QByteArray("12345");
    // With '0' as the pad character the result is the same as the "padded" row of intToStrZero: 7
    // at width 3 gives 007.
    QTest::newRow("zeros") << 7 << 3 << '0' << QByteArray("007");
    QTest::newRow("negative") << -42 << 5 << '*' << QByteArray("**-42");
    QTest::newRow("width 0") << 9 << 0 << ' ' << QByteArray("9");
    QTest::newRow("negative width") << 9 << -1 << ' ' << QByteArray("9");
    QTest::newRow("width 256") << 9 << 256 << ' ' << QByteArray("9");
    QTest::newRow("INT32_MIN exact width")
        << std::numeric_limits<int32_t>::min() << 11 << ' ' << QByteArray("-2147483648");
}

void TestText::intToStrPad()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(char, padChar);
    QFETCH(QByteArray, expected);

    QCOMPARE(Bytes(IntToStrPad(value, width, padChar)), expected);
}

void TestText::decodeElapsed_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("msec");

    const double Inf = std::numeric_limits<double>::infinity();
    // The last millisecond that 16-bit hours can hold: 65536 hours less 1 ms, that is
    // 65535:59:59.999.
    const double LastMSec = 65536.0 * 3600000 - 1;

    QTest::newRow("zero") << 0.0 << 0 << 0 << 0 << 0;
    QTest::newRow("1.5 s") << MSecs(1500) << 0 << 0 << 1 << 500;
    // The sign is dropped: a negative time decodes to the same fields as its positive twin.
    QTest::newRow("negative 1.5 s") << MSecs(-1500) << 0 << 0 << 1 << 500;
    QTest::newRow("1h2m3.456s") << MSecs(3723456) << 1 << 2 << 3 << 456;
    // The sum of three inexact fractions may miss the exact time by a tiny amount. Rounding to the
    // nearest millisecond must absorb that; cutting off the fraction could give 455.
    QTest::newRow("summed from parts")
        << 1.0 / 24 + 2.0 / 1440 + 3.456 / 86400 << 1 << 2 << 3 << 456;
    QTest::newRow("59.996 s") << MSecs(59996) << 0 << 0 << 59 << 996;
    QTest::newRow("23:59:59.995") << MSecs(86399995) << 23 << 59 << 59 << 995;

    // Milliseconds round half to even.
    QTest::newRow("0.49 ms") << MSecs(0.49) << 0 << 0 << 0 << 0;
    // A tie goes to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again.
    QTest::newRow("0.5 ms") << MSecs(0.5) << 0 << 0 << 0 << 0;
    QTest::newRow("0.51 ms") << MSecs(0.51) << 0 << 0 << 0 << 1;
    QTest::newRow("1.5 ms") << MSecs(1.5) << 0 << 0 << 0 << 2;
    QTest::newRow("2.5 ms") << MSecs(2.5) << 0 << 0 << 0 << 2;
    QTest::newRow("negative 2.5 ms") << MSecs(-2.5) << 0 << 0 << 0 << 2;
    // These two come back one ulp below and above the half after the trip through days.
    QTest::newRow("175.5 ms") << MSecs(175.5) << 0 << 0 << 0 << 176;
    QTest::newRow("46.5 ms") << MSecs(46.5) << 0 << 0 << 0 << 46;
    // 999.5 rounds to 1000 ms, which must show as one second and 0 ms. The rounding therefore has
    // to come before the split into fields.
    QTest::newRow("999.5 ms carries") << MSecs(999.5) << 0 << 0 << 1 << 0;

    // Whole days stay in the hours.
    QTest::newRow("one day") << 1.0 << 24 << 0 << 0 << 0;
    // 90001000 ms is 25 hours (90000000 ms) and one second; there is no day field to take the
    // first 24 hours.
    QTest::newRow("25h0m1s") << MSecs(90001000) << 25 << 0 << 1 << 0;
    QTest::newRow("1000 h") << 1000.0 / 24 << 1000 << 0 << 0 << 0;
    QTest::newRow("65535 h") << 65535.0 / 24 << 65535 << 0 << 0 << 0;
    QTest::newRow("last before saturation") << MSecs(LastMSec) << 65535 << 59 << 59 << 999;

    // Beyond 65535 hours everything clamps to the largest time; NaN means nothing elapsed.
    QTest::newRow("65536 h") << 65536.0 / 24 << 65535 << 59 << 59 << 999;
    QTest::newRow("rounds past last") << MSecs(LastMSec + 0.5) << 65535 << 59 << 59 << 999;
    // Clamping works on the size of the time, so a huge negative value ends at the same maximum as
    // a huge positive one.
    QTest::newRow("huge negative") << -1e9 << 65535 << 59 << 59 << 999;
    QTest::newRow("DBL_MAX") << DBL_MAX << 65535 << 59 << 59 << 999;
    QTest::newRow("+inf") << Inf << 65535 << 59 << 59 << 999;
    QTest::newRow("-inf") << -Inf << 65535 << 59 << 59 << 999;
    QTest::newRow("NaN") << std::nan("") << 0 << 0 << 0 << 0;
}

void TestText::decodeElapsed()
{
    QFETCH(double, days);
    QFETCH(int, hour);
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, msec);

    // Start from junk so that a field left unset shows up.
    uint16_t H = 1, M = 2, S = 3, MS = 4;
    DecodeElapsed(days, H, M, S, MS);
    QCOMPARE(int(H), hour);
    QCOMPARE(int(M), min);
    QCOMPARE(int(S), sec);
    QCOMPARE(int(MS), msec);
}

void TestText::elapsedToStr_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("msec");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << 0 << 0 << 0 << 0 << QByteArray("000:00:00.00");
    QTest::newRow("1h2m3.456s") << 1 << 2 << 3 << 456 << QByteArray("001:02:03.46");
    QTest::newRow("25h0m1s") << 25 << 0 << 1 << 0 << QByteArray("025:00:01.00");
    // Hours have at least three digits but grow when needed, so 1000 hours prints four.
    QTest::newRow("1000 h") << 1000 << 0 << 0 << 0 << QByteArray("1000:00:00.00");

    // Hundredths round half to even.
    QTest::newRow("4 ms") << 0 << 0 << 0 << 4 << QByteArray("000:00:00.00");
    QTest::newRow("5 ms") << 0 << 0 << 0 << 5 << QByteArray("000:00:00.00");
    QTest::newRow("6 ms") << 0 << 0 << 0 << 6 << QByteArray("000:00:00.01");
    // 15 ms is 1.5 hundredths and goes up to 2, while 25 ms is 2.5 and goes down to 2.
    QTest::newRow("15 ms") << 0 << 0 << 0 << 15 << QByteArray("000:00:00.02");
    QTest::newRow("25 ms") << 0 << 0 << 0 << 25 << QByteArray("000:00:00.02");
    QTest::newRow("994 ms") << 0 << 0 << 0 << 994 << QByteArray("000:00:00.99");
    QTest::newRow("23:59:59.985") << 23 << 59 << 59 << 985 << QByteArray("023:59:59.98");

    // Rounding up to 100 hundredths carries as far as it needs to.
    QTest::newRow("carry into seconds") << 0 << 0 << 1 << 995 << QByteArray("000:00:02.00");
    QTest::newRow("carry into minutes") << 0 << 0 << 59 << 996 << QByteArray("000:01:00.00");
    // 995 ms is 99.5 hundredths, a tie that goes to 100. That carries through seconds and minutes
    // and turns 23 hours into 24, with no return to 0.
    QTest::newRow("carry into hours") << 23 << 59 << 59 << 995 << QByteArray("024:00:00.00");
    QTest::newRow("carry past 999 h") << 999 << 59 << 59 << 999 << QByteArray("1000:00:00.00");
    QTest::newRow("65535 h no carry") << 65535 << 59 << 59 << 994 << QByteArray("65535:59:59.99");
    // The carried hour, 65536, no longer fits the 16-bit parameter it came from, so the sum needs
    // a wider type.
    QTest::newRow("carry past 65535 h") << 65535 << 59 << 59 << 999 << QByteArray("65536:00:00.00");
    // Fields out of their range are added up like any other time.
    QTest::newRow("1500 ms") << 0 << 0 << 0 << 1500 << QByteArray("000:00:01.50");
}

void TestText::elapsedToStr()
{
    QFETCH(int, hour);
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, msec);
    QFETCH(QByteArray, expected);

    QCOMPARE(Bytes(ElapsedToStr(uint16_t(hour), uint16_t(min), uint16_t(sec), uint16_t(msec))),
             expected);
}

void TestText::decodeThenFormat_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << 0.0 << QByteArray("000:00:00.00");
    QTest::newRow("59.996 s") << MSecs(59996) << QByteArray("000:01:00.00");
    QTest::newRow("23:59:59.995") << MSecs(86399995) << QByteArray("024:00:00.00");
    // 985 ms is 98.5 hundredths, and the tie goes down to 98. The row above has 995 ms, where the
    // tie goes up and carries.
    QTest::newRow("23:59:59.985") << MSecs(86399985) << QByteArray("023:59:59.98");
    QTest::newRow("1h2m3.456s") << MSecs(3723456) << QByteArray("001:02:03.46");
    QTest::newRow("negative 1.5 s") << MSecs(-1500) << QByteArray("000:00:01.50");
    QTest::newRow("25h0m1s") << MSecs(90001000) << QByteArray("025:00:01.00");
    QTest::newRow("1000 h") << 1000.0 / 24 << QByteArray("1000:00:00.00");
    // 5.5 ms rounds to 6 ms, which then rounds to one hundredth.
    QTest::newRow("5.5 ms") << MSecs(5.5) << QByteArray("000:00:00.01");
    // The time is first clamped to 65535:59:59.999, and formatting then rounds that up, so the
    // largest printed time is 65536 hours.
    QTest::newRow("saturated") << 1e9 << QByteArray("65536:00:00.00");
}

void TestText::decodeThenFormat()
{
    QFETCH(double, days);
    QFETCH(QByteArray, expected);

    uint16_t H = 0, M = 0, S = 0, MS = 0;
    DecodeElapsed(days, H, M, S, MS);
    QCOMPARE(Bytes(ElapsedToStr(H, M, S, MS)), expected);
}

// Supplies a main() without an application object, since these tests need no event loop. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
