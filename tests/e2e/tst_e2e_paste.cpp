// Large pastes into the real window's log through the X clipboard, read back the same way.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

namespace
{

// About a megabyte of UTF-8 in a shape: one line without spaces, one paragraph of words, or
// many short lines. Before the log broke such a line anywhere, the first took minutes to appear.
QByteArray Shaped(const QByteArray &Shape)
{
    const QString Alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456789");
    QString Text(700000, QLatin1Char('x'));
    for (int I = 0; I < Text.size(); ++I) {
        QChar C = Alphabet.at(I % Alphabet.size());
        if (Shape == "paragraph" && I % 8 == 7)
            C = QLatin1Char(' ');
        else if (Shape == "lines" && I % 61 == 60)
            C = QLatin1Char('\n');
        Text[I] = C;
    }
    return Text.toUtf8();
}

} // namespace

class TestE2ePaste : public TE2eTest
{
    Q_OBJECT

public:
    TestE2ePaste() : TE2eTest({QStringLiteral("xclip")}) {}

private:
    QTemporaryDir Files;

    QString IconName() const { return X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")); }

    // The clipboard's text as another program reads it; empty while nobody offers one.
    QByteArray Clipboard() const
    {
        return X
            ->Run(QStringLiteral("xclip"),
                  {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                  20000)
            .Out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Files.isValid());
        TE2eTest::initTestCase();
    }

    void pasteArrivesWhole_data()
    {
        QTest::addColumn<QByteArray>("Shape");
        QTest::newRow("one line without spaces") << QByteArray("line");
        QTest::newRow("one paragraph") << QByteArray("paragraph");
        QTest::newRow("many lines") << QByteArray("lines");
    }

    // Ctrl+V into the idle log, then Ctrl+A and Ctrl+C: the text comes back whole, and the
    // window still answers F5 at once.
    void pasteArrivesWhole()
    {
        QFETCH(QByteArray, Shape);
        const QByteArray Text = Shaped(Shape);
        const QString Path = Files.filePath(QString::fromLatin1(Shape));
        {
            QFile File(Path);
            QVERIFY(File.open(QIODevice::WriteOnly));
            QCOMPARE(File.write(Text), qint64(Text.size()));
        }
        // In the foreground, so the session ends it; it serves until another program owns
        // the clipboard.
        QProcess *Offer = X->Launch(QStringLiteral("xclip"),
                                    {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                     QStringLiteral("clipboard"), QStringLiteral("-i"), Path});
        QVERIFY2(Offer, qPrintable(X->Why()));
        QTRY_VERIFY_WITH_TIMEOUT(Clipboard() == Text, 20000);

        // Into the log, to the end of its text, and paste.
        const QRect Client = X->Geometry(Sw.Window);
        QVERIFY(Client.isValid());
        QVERIFY(X->Click(Sw.Window, Client.width() * 2 / 3, Client.height() * 3 / 5));
        QVERIFY(X->Key(QStringLiteral("ctrl+End")));
        QVERIFY(X->Key(QStringLiteral("ctrl+v")));
        QVERIFY(X->Key(QStringLiteral("ctrl+a")));
        QVERIFY(X->Key(QStringLiteral("ctrl+c")));
        // The copy replaces the offer once the program has handled the keys before it.
        QByteArray Copied;
        QTRY_VERIFY_WITH_TIMEOUT(
            (Copied = Clipboard()).endsWith(Text) && Copied.size() > Text.size(), 30000);
        // Only the log's own opening lines stand before it.
        QVERIFY2(Copied.size() - Text.size() < 1000, qPrintable(QString::number(Copied.size())));
        X->End(Offer);

        // F5 starts a run, and its time moves on: the window is not held up by the text.
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(IconName()) >= 0, 5000);
        const double First = ElapsedSeconds(IconName());
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(IconName()) > First, 5000);
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(IconName(), IdleTitle(), 5000);
        QCOMPARE(Sw.Process->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestE2ePaste)
#include "tst_e2e_paste.moc"
