// The floor for a Qt window doing the stopwatch's visible work: a bold label with the elapsed
// time set every 55 ms and a label with the date and time. "--idle" keeps the elapsed time still
// and wakes only when the clock's text changes, a few milliseconds after each wall second.
// "--names MS [ICON_MS]" also puts the elapsed time in the caption at most every MS milliseconds
// (0: every tick; below 0: never) and in the icon name at most every ICON_MS (default 0), for
// what a taskbar's updates cost the desktop.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const bool Idle = Args.contains(QStringLiteral("--idle"));
    const qsizetype NamesAt = Args.indexOf(QStringLiteral("--names"));
    const bool Names = NamesAt > 0;
    const int CaptionMs = Names && NamesAt + 1 < Args.size() ? Args[NamesAt + 1].toInt() : -1;
    const int IconMs = Names && NamesAt + 2 < Args.size() ? Args[NamesAt + 2].toInt() : 0;
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("floor"));
    auto *Layout = new QVBoxLayout(&Window);
    auto *Elapsed = new QLabel(QStringLiteral("000:00:00.00"));
    QFont Bold = Elapsed->font();
    Bold.setPixelSize(16);
    Bold.setBold(true);
    Elapsed->setFont(Bold);
    auto *Clock = new QLabel;
    Layout->addWidget(Elapsed);
    Layout->addWidget(Clock);

    QElapsedTimer Since;
    Since.start();
    qint64 CaptionAt = -1;
    qint64 IconAt = -1;
    QTimer Tick;
    Tick.setSingleShot(true);
    Tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        if (!Idle) {
            const qint64 Cs = Since.elapsed() / 10;
            const QString Text = QString::asprintf("%03lld:%02lld:%02lld.%02lld", Cs / 360000,
                                                   Cs / 6000 % 60, Cs / 100 % 60, Cs % 100);
            Elapsed->setText(Text);
            // Due when never set or at least Every ms ago; never when Every is below 0.
            const auto Due = [&](qint64 &At, int Every) {
                if (!Names || Every < 0 || (At >= 0 && Since.elapsed() - At < Every))
                    return false;
                At = Since.elapsed();
                return true;
            };
            if (Due(IconAt, IconMs))
                Window.setWindowIconText(Text);
            if (Due(CaptionAt, CaptionMs))
                Window.setWindowTitle(Text);
        }
        const QDateTime Now = QDateTime::currentDateTime();
        Clock->setText(QLocale::system().toString(Now, QLocale::ShortFormat));
        Tick.start(Idle ? int(1000 - Now.time().msec() + 5) : 55);
    });
    Tick.start(0);
    Window.resize(299, 174);
    Window.show();
    return App.exec();
}
