// paste SHAPE BYTES: pastes BYTES of text into the idle log of a shown window through the
// clipboard, as Ctrl+V does, and says how long until it is in the log and laid out, the longest
// time the event loop went without turning (the display's and the status clock's ticks wait that
// long), and the memory it took. SHAPE: "line" (one line without spaces or breaks), "paragraph"
// (words and spaces, no line break) or "lines" (lines of 60 characters).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "qt/TForm1.h"

#include "Memory.h"

namespace
{

// ASCII, so that characters and bytes agree.
QString Text(const QByteArray &Shape, qsizetype Bytes)
{
    const QByteArray Alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray Out(Bytes, 'x');
    for (qsizetype I = 0; I < Bytes; ++I) {
        char C = Alphabet[I % Alphabet.size()];
        if (Shape == "paragraph" && I % 7 == 6)
            C = ' ';
        else if (Shape == "lines" && I % 61 == 60)
            C = '\n';
        Out[I] = C;
    }
    return QString::fromLatin1(Out);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: paste line|paragraph|lines BYTES\n");
        return 2;
    }
    const QByteArray Shape = argv[1];
    const qsizetype Bytes = QByteArray(argv[2]).toLongLong();
    TForm1 Form;
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form))
        return 1;
    const QString Pasted = Text(Shape, Bytes);
    QGuiApplication::clipboard()->setText(Pasted);
    QCoreApplication::processEvents();
    const qsizetype Before = Form.Memo1->document()->characterCount();
    Form.Memo1->setFocus();
    Form.Memo1->moveCursor(QTextCursor::End);
    const long RssBefore = StatusKb("VmRSS:");

    // A fast timer stands for the window's ticks: the gaps between its calls are the stalls.
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
    QTimer Probe;
    Probe.setInterval(5);
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        const qint64 Now = Clock.elapsed();
        Longest = qMax(Longest, Now - Last);
        Last = Now;
    });
    Clock.start();
    Probe.start();
    Form.Memo1->paste();
    // In the log once its text is all there and the window has drawn it.
    (void)QTest::qWaitFor(
        [&] { return Form.Memo1->document()->characterCount() - Before >= Pasted.size(); },
        3600 * 1000);
    Form.Memo1->viewport()->repaint();
    const qint64 Done = Clock.elapsed();
    Longest = qMax(Longest, Done - Last);
    const long RssAfter = StatusKb("VmRSS:");
    const bool Whole = Form.Memo1->toPlainText().endsWith(Pasted);

    // Afterwards: the longest stall in two seconds of the idle window (the cursor blinks in the
    // pasted text), then one key typed at its end.
    const qint64 Pause = Clock.elapsed();
    Last = Pause;
    qint64 Idle = 0;
    QObject::disconnect(&Probe, nullptr, nullptr, nullptr);
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        const qint64 Now = Clock.elapsed();
        Idle = qMax(Idle, Now - Last);
        Last = Now;
    });
    while (Clock.elapsed() - Pause < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Probe.stop();
    const qint64 KeyFrom = Clock.elapsed();
    QTest::keyClick(Form.Memo1, Qt::Key_X);
    Form.Memo1->viewport()->repaint();
    const qint64 KeyMs = Clock.elapsed() - KeyFrom;

    std::printf("%s %lld bytes: in the log after %.2f s, longest stall %.2f s, whole %s, "
                "VmRSS %ld -> %ld kB, VmHWM %ld kB; then idle stall %.3f s, a key %.3f s\n",
                Shape.constData(), static_cast<long long>(Bytes), Done / 1000.0, Longest / 1000.0,
                Whole ? "yes" : "NO", RssBefore, RssAfter, StatusKb("VmHWM:"), Idle / 1000.0,
                KeyMs / 1000.0);
    return Whole ? 0 : 1;
}
