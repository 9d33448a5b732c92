#include "E2eTest.h"

#include <QTest>

TE2eTest::TE2eTest(QStringList Tools, bool CopyPerTest, ESession Session)
    : FTools(std::move(Tools)), FCopyPerTest(CopyPerTest), FSession(Session)
{
}

void TE2eTest::initTestCase()
{
    if (FSession == ESession::Openbox || FSession == ESession::Mutter) {
        X = std::make_unique<TXSession>();
        QVERIFY2(FSession == ESession::Openbox ? X->Start() : X->StartMutter(),
                 qPrintable(X->Why()));
    }
    const QString Missing = MissingTools(FTools);
    QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
}

void TE2eTest::init()
{
    // The copy starts on X, so the session must exist by now.
    if (!FCopyPerTest)
        return;
    QString Why;
    QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why), qPrintable(Why));
}

void TE2eTest::cleanup()
{
    // X stays empty when no session was made.
    if (X)
        X->End(Sw.Process);
    Sw = TRunningCopy();
}

void TE2eTest::cleanupTestCase()
{
    X.reset();
}

bool TE2eTest::ClickLog(int Button) const
{
    const QRect Client = X->Geometry(Sw.Window);
    if (!Client.isValid())
        return false;
    if (Button == 1)
        return X->Click(Sw.Window, Client.width() * 2 / 3, Client.height() * 3 / 5);
    return X->Run(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--window"), Sw.Window,
                   QString::number(Client.width() * 2 / 3),
                   QString::number(Client.height() * 3 / 5)})
               .Ok &&
           X->Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(Button)}).Ok;
}

QString TE2eTest::CopyLog(const std::function<bool(const QString &)> &Whole) const
{
    if (!ClickLog() || !X->Key(QStringLiteral("ctrl+a")) || !X->Key(QStringLiteral("ctrl+c")))
        return QString();
    QString Text;
    (void)QTest::qWaitFor(
        [&] {
            // Fails while the program has not yet taken the clipboard over.
            const TRun Paste = X->Run(
                QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                5000);
            Text = QString::fromUtf8(Paste.Out);
            return Paste.Ok && Whole(Text);
        },
        10000);
    return Text;
}
