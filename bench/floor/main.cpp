// The floor for a Qt window doing the stopwatch's visible work: a bold label with the elapsed
// time set every 55 ms and a label with the date and time. "--idle" keeps the elapsed time still.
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
    const bool Idle = App.arguments().contains(QStringLiteral("--idle"));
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
    QTimer Tick;
    Tick.setInterval(55);
    Tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        if (!Idle) {
            const qint64 Cs = Since.elapsed() / 10;
            Elapsed->setText(QString::asprintf("%03lld:%02lld:%02lld.%02lld", Cs / 360000,
                                               Cs / 6000 % 60, Cs / 100 % 60, Cs % 100));
        }
        Clock->setText(
            QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    });
    Tick.start();
    Window.resize(299, 174);
    Window.show();
    return App.exec();
}
