// The Windows edition's window under Wine on its own X server and openbox, driven only from
// outside as a user drives it: placement, stay-on-top, keys, the running time in the caption and
// the log copied out through the clipboard.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Stopwatch.h"
#include "Wine.h"
#include "XSession.h"

class TestWin32Window : public QObject
{
    Q_OBJECT

    std::unique_ptr<TXSession> X;
    std::unique_ptr<TWine> Wine;
    QTemporaryDir Shots;
    // Every copy a test started: a failed test leaves none behind to refuse the next start.
    QList<QProcess *> Copies;

    // Starts the program and waits for its window with the focus.
    bool Start(const QString &Arch, const QString &Exe, TStopwatch &Out, QString &Why,
               const QString &Locale = QStringLiteral("ru_RU.UTF-8"))
    {
        Out.Process = Wine->Launch(*X, Arch, Exe, {}, Locale);
        if (!Out.Process) {
            Why = X->Why();
            return false;
        }
        Copies << Out.Process;
        // The first start in a prefix also brings up its services: allow for it.
        Out.Window = X->WaitForWindow(Out.Process->processId(),
                                      QStringLiteral("^") + Caption() + QStringLiteral("$"), 60000);
        if (Out.Window.isEmpty()) {
            Why = QStringLiteral("no window \"%1\" came; the program %2")
                      .arg(Caption(),
                           Out.Process->state() == QProcess::Running
                               ? QStringLiteral("runs")
                               : QStringLiteral("ended with %1").arg(Out.Process->exitCode()));
            X->End(Out.Process);
            Copies.removeAll(Out.Process);
            return false;
        }
        X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Out.Window});
        if (!QTest::qWaitFor([&] { return X->ActiveWindow() == Out.Window; }, 10000)) {
            Why = QStringLiteral("the window never got the focus");
            X->End(Out.Process);
            Copies.removeAll(Out.Process);
            return false;
        }
        return true;
    }

    bool Close(TStopwatch &Copy)
    {
        const bool Closed =
            CloseByWindowManager(*X, Copy.Window) &&
            QTest::qWaitFor([&] { return Copy.Process->state() == QProcess::NotRunning; }, 10000);
        const int Status = Copy.Process->exitCode();
        X->End(Copy.Process);
        Copies.removeAll(Copy.Process);
        return Closed && Status == 0;
    }

    QString Title(const TStopwatch &Copy) const
    {
        return X->Property(Copy.Window, QStringLiteral("_NET_WM_NAME"));
    }

    // F5 until the caption runs. Wine drops a key that comes just as the window is being
    // activated, before it has taken the focus; a dropped F5 starts nothing, so it is repeated.
    bool StartRun(const TStopwatch &Copy)
    {
        for (int Try = 0; Try < 5; ++Try) {
            if (!X->Key(QStringLiteral("F5")))
                return false;
            if (QTest::qWaitFor([&] { return ElapsedSeconds(Title(Copy)) >= 0; }, 3000))
                return true;
        }
        return false;
    }

    // The log as the clipboard gets it: a click into it, Ctrl+A, Ctrl+C.
    QStringList CopyLog(const TStopwatch &Copy)
    {
        // The log's place in the 96-dpi layout: right of the button panel, below the time.
        if (!X->Click(Copy.Window, 200, 110))
            return {};
        X->Key(QStringLiteral("ctrl+a"));
        X->Key(QStringLiteral("ctrl+c"));
        QStringList Lines;
        (void)QTest::qWaitFor(
            [&] {
                const TRun Clip = X->Run(QStringLiteral("xclip"),
                                         {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard")});
                Lines = QString::fromUtf8(Clip.Out).split(QLatin1Char('\n'));
                return Clip.Ok && Lines.value(0).startsWith(QLatin1Char('-'));
            },
            10000);
        return Lines;
    }

private slots:
    void initTestCase()
    {
        const QString Missing = MissingTools(
            {QStringLiteral("xclip"), QStringLiteral("import"), QStringLiteral("convert")});
        QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
        X = std::make_unique<TXSession>();
        QVERIFY2(X->Start(), qPrintable(X->Why()));
        Wine = std::make_unique<TWine>();
        QVERIFY2(Wine->Make(), qPrintable(Wine->Why()));
    }

    void cleanup()
    {
        for (QProcess *Copy : std::as_const(Copies))
            X->End(Copy);
        Copies.clear();
    }

    void cleanupTestCase()
    {
        X.reset();
        Wine.reset();
    }

    void opensCentredOnTop_data() { ArchTable(); }
    void opensCentredOnTop()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        TStopwatch Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QCOMPARE(Title(Copy), Caption());
        QVERIFY(X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        // The client area of the design at 96 dpi, and the frame centred on the screen.
        const QRect Client = X->Geometry(Copy.Window);
        QCOMPARE(Client.size(), QSize(299, 174));
        const QStringList Edges = X->Property(Copy.Window, QStringLiteral("_NET_FRAME_EXTENTS"))
                                      .split(QStringLiteral(", "));
        QCOMPARE(Edges.size(), 4);
        const QRect Frame = Client.adjusted(-Edges[0].toInt(), -Edges[2].toInt(), Edges[1].toInt(),
                                            Edges[3].toInt());
        const QPoint Off = Frame.center() - X->RootGeometry().center();
        QVERIFY2(qAbs(Off.x()) <= 16 && qAbs(Off.y()) <= 16,
                 qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                .arg(Frame.x())
                                .arg(Frame.y())
                                .arg(Frame.width())
                                .arg(Frame.height())));

        // "Всегда наверху" takes the window off the top and puts it back.
        const QPoint Box(14, 174 - 20 + 10);
        QVERIFY(X->Click(Copy.Window, Box.x(), Box.y()));
        QTRY_VERIFY_WITH_TIMEOUT(!X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
                                      .contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 5000);
        QVERIFY(X->Click(Copy.Window, Box.x(), Box.y()));
        QTRY_VERIFY_WITH_TIMEOUT(X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
                                     .contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 5000);
        QVERIFY(Close(Copy));
    }

    void keysTakeLaps_data() { ArchTable(); }
    void keysTakeLaps()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        TStopwatch Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));

        // The caption is the running time, tick after tick.
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        const double Early = ElapsedSeconds(Title(Copy));
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(Title(Copy)) > Early, 5000);

        // Each key a lap, even those Windows keeps for focus, dialogs and menus; F5 does not
        // start afresh.
        const QStringList Keys{QStringLiteral("space"), QStringLiteral("a"),
                               QStringLiteral("Tab"),   QStringLiteral("Return"),
                               QStringLiteral("shift"), QStringLiteral("F5"),
                               QStringLiteral("alt"),   QStringLiteral("F10")};
        for (const QString &Key : Keys)
            QVERIFY(X->Key(Key));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 5000);
        // Idle, Esc and the keys go to the controls: the caption stays.
        QVERIFY(X->Key(QStringLiteral("Escape")));

        const QStringList Lines = CopyLog(Copy);
        const QString Elapsed = QStringLiteral("(\\d{3}:\\d\\d:\\d\\d\\.\\d\\d)");
        const QString Date = QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
        QCOMPARE(Lines.size(), 2 + Keys.size() + 2);
        QCOMPARE(Lines.first(), QString(35, QLatin1Char('-')));
        QVERIFY2(QRegularExpression(QStringLiteral("^СТАРТ: 000:00:00.00  ") + Date +
                                    QStringLiteral("$"))
                     .match(Lines[1])
                     .hasMatch(),
                 qPrintable(Lines[1]));
        double Previous = 0;
        for (int I = 0; I < Keys.size(); ++I) {
            const QString Line = Lines[2 + I];
            const auto M =
                QRegularExpression(
                    QStringLiteral("^ {3}%1\\. %2  \\d\\d:\\d\\d:\\d\\d$").arg(I + 1).arg(Elapsed))
                    .match(Line);
            QVERIFY2(M.hasMatch(), qPrintable(QStringLiteral("%1 gave: %2").arg(Keys[I], Line)));
            QVERIFY(ElapsedSeconds(M.captured(1)) >= Previous);
            Previous = ElapsedSeconds(M.captured(1));
        }
        QVERIFY2(QRegularExpression(QStringLiteral("^СТОП : ") + Elapsed + QStringLiteral("  ") +
                                    Date + QStringLiteral("$"))
                     .match(Lines[2 + Keys.size()])
                     .hasMatch(),
                 qPrintable(Lines[2 + Keys.size()]));
        QCOMPARE(Lines[3 + Keys.size()], QString(35, QLatin1Char('-')));
        QVERIFY(Close(Copy));
    }

    // Resized, the button panel keeps its width, the time display and the status strip their
    // heights, and the log takes the rest: read off the window's picture.
    void resizeGivesTheLogTheRest_data() { ArchTable(); }
    void resizeGivesTheLogTheRest()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        TStopwatch Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), Copy.Window,
                                                   QStringLiteral("600"), QStringLiteral("400")})
                    .Ok);
        QTRY_COMPARE_WITH_TIMEOUT(X->Geometry(Copy.Window).size(), QSize(600, 400), 5000);
        const QString Blue = QStringLiteral("0,0,255");
        const QString Silver = QStringLiteral("192,192,192");
        const QString Shot = Shots.filePath(QStringLiteral("resized.png"));
        // Points in the 96-dpi layout below the tabs: the time display reaches to the right edge
        // at its height; the log, below the about text and beside the panel, to the right edge
        // and down to the strip; the panel below the buttons and the strip are neither.
        const QList<std::pair<QPoint, QString>> Points{
            {{140, 54}, Blue},      {{560, 54}, Blue},      {{140, 330}, Silver},
            {{550, 330}, Silver},   {{300, 84}, QString()}, {{60, 300}, QString()},
            {{300, 390}, QString()}};
        const auto Colours = [&] {
            QStringList Got;
            if (!X->Run(QStringLiteral("import"), {QStringLiteral("-window"), Copy.Window, Shot})
                     .Ok)
                return Got;
            for (const auto &[At, Want] : Points) {
                const QString P = QStringLiteral("p{%1,%2}").arg(At.x()).arg(At.y());
                Got << X->Run(QStringLiteral("convert"),
                              {Shot, QStringLiteral("-format"),
                               QStringLiteral("%[fx:int(255*%1.r+.5)],%[fx:int(255*%1.g+.5)],"
                                              "%[fx:int(255*%1.b+.5)]")
                                   .arg(P),
                               QStringLiteral("info:")})
                           .Text();
            }
            return Got;
        };
        QStringList Got;
        const bool Laid = QTest::qWaitFor(
            [&] {
                Got = Colours();
                if (Got.size() != Points.size())
                    return false;
                for (int I = 0; I < Points.size(); ++I) {
                    const QString &Want = Points[I].second;
                    if (Want.isEmpty() ? (Got[I] == Blue || Got[I] == Silver) : Got[I] != Want)
                        return false;
                }
                return true;
            },
            5000);
        QVERIFY2(Laid, qPrintable(Got.join(QStringLiteral("; "))));
        QVERIFY(Close(Copy));
    }

    // A long run's log keeps every lap: more than the 32 K characters an edit control holds
    // unless told otherwise.
    void longLogKeepsEveryLap_data() { ArchTable(); }
    void longLogKeepsEveryLap()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        TStopwatch Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        const int Laps = 2000; // lines of 29 characters and more: 58 K in all
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(Laps),
                        QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("space")},
                       120000)
                    .Ok);
        QVERIFY(X->Key(QStringLiteral("Escape")));
        // The keys wait in the queue while Wine's edit control takes each line, slower as the
        // text grows (half a minute here, more on a busy machine); Esc comes after them all.
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 180000);
        const QStringList Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 2 + Laps + 2);
        QVERIFY2(Lines[1 + Laps].startsWith(QStringLiteral("%1. ").arg(Laps)),
                 qPrintable(Lines[1 + Laps]));
        QVERIFY(Lines[2 + Laps].startsWith(QStringLiteral("СТОП : ")));
        QVERIFY(Close(Copy));
    }

    // Idle, keys go to the controls: Enter clicks the focused button, Tab moves on, and in the
    // log Enter is a new line.
    void idleKeysGoToControls_data() { ArchTable(); }
    void idleKeysGoToControls()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        TStopwatch Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        // Hovering over "Старт" shows its tooltip, a window of its own.
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), Copy.Window,
                        QStringLiteral("54"), QStringLiteral("48")})
                    .Ok);
        const auto Shown = [&] {
            return X
                ->Run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(Copy.Process->processId())})
                .Text()
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QTRY_COMPARE_WITH_TIMEOUT(Shown().size(), 2, 10000);

        // "Старт" has the focus: Enter starts, as F5 does, but is dropped like any first key
        // that comes while Wine is still activating the window.
        bool Running = false;
        for (int Try = 0; Try < 5 && !Running; ++Try) {
            QVERIFY(X->Key(QStringLiteral("Return")));
            Running = QTest::qWaitFor([&] { return ElapsedSeconds(Title(Copy)) >= 0; }, 3000);
        }
        QVERIFY2(Running, qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 5000);
        // Tab moves to "Стоп"; Enter clicks it, which writes the stop lines again.
        QVERIFY(X->Key(QStringLiteral("Tab")));
        QVERIFY(X->Key(QStringLiteral("Return")));
        QStringList Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 6);
        QVERIFY(Lines[2].startsWith(QStringLiteral("СТОП : ")));
        QVERIFY(Lines[4].startsWith(QStringLiteral("СТОП : ")));
        QCOMPARE(Lines[4].section(QStringLiteral("  "), 0, 0),
                 Lines[2].section(QStringLiteral("  "), 0, 0));
        // In the log Enter is a new line, and no run starts.
        QVERIFY(X->Key(QStringLiteral("ctrl+End")));
        QVERIFY(X->Key(QStringLiteral("Return")));
        QVERIFY(X->Key(QStringLiteral("x")));
        Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 7);
        QCOMPARE(Lines.last(), QStringLiteral("x"));
        QCOMPARE(Title(Copy), Caption());
        QVERIFY(Close(Copy));
    }

    // The date and time of the log come from Windows' regional formats for the user's locale.
    void regionalTexts_data()
    {
        QTest::addColumn<QString>("ArchName");
        QTest::addColumn<QString>("Program");
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("DateTime");
        for (const TArch &A : Arches()) {
            QTest::newRow(qPrintable(A.Name + QStringLiteral(" ru")))
                << A.Name << A.Exe << QStringLiteral("ru_RU.UTF-8")
                << QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
            QTest::newRow(qPrintable(A.Name + QStringLiteral(" en")))
                << A.Name << A.Exe << QStringLiteral("en_US.UTF-8")
                << QStringLiteral("\\d\\d?/\\d\\d?/\\d{4} \\d\\d?:\\d\\d:\\d\\d [AP]M");
        }
    }
    void regionalTexts()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        QFETCH(QString, Locale);
        QFETCH(QString, DateTime);
        // Wine takes the user's locale when the prefix's wineserver starts: let the last one end.
        Wine->WaitIdle();
        TStopwatch Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why, Locale), qPrintable(Why));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 5000);
        const QStringList Lines = CopyLog(Copy);
        QVERIFY2(Lines.size() >= 3, qPrintable(Lines.join(QLatin1Char('|'))));
        const QRegularExpression Start(QStringLiteral("^СТАРТ: 000:00:00.00  ") + DateTime +
                                       QStringLiteral("$"));
        QVERIFY2(Start.match(Lines[1]).hasMatch(), qPrintable(Lines[1]));
        QVERIFY(Close(Copy));
    }

    // At 144 dpi the whole 96-dpi layout is half as large again.
    void scaledToTheDpi_data() { ArchTable(); }
    void scaledToTheDpi()
    {
        QString Arch, Exe, Why;
        if (!ArchRow(Arch, Exe))
            QSKIP(qPrintable(TWine::CannotRun(Arch)));
        const QString Key = QStringLiteral("HKCU\\Control Panel\\Desktop");
        const TRun Set = Wine->Run(QStringLiteral("win64"), QStringLiteral("reg"),
                                   {QStringLiteral("add"), Key, QStringLiteral("/v"),
                                    QStringLiteral("LogPixels"), QStringLiteral("/t"),
                                    QStringLiteral("REG_DWORD"), QStringLiteral("/d"),
                                    QStringLiteral("144"), QStringLiteral("/f")});
        QVERIFY2(Set.Ok, qPrintable(Set.Why));
        Wine->WaitIdle();
        TStopwatch Copy;
        const bool Started = Start(Arch, Exe, Copy, Why);
        const QSize Client = Started ? X->Geometry(Copy.Window).size() : QSize();
        const bool Closed = Started && Close(Copy);
        Wine->Run(QStringLiteral("win64"), QStringLiteral("reg"),
                  {QStringLiteral("delete"), Key, QStringLiteral("/v"), QStringLiteral("LogPixels"),
                   QStringLiteral("/f")});
        Wine->WaitIdle();
        QVERIFY2(Started, qPrintable(Why));
        QCOMPARE(Client, QSize(449, 261));
        QVERIFY(Closed);
    }
};

QTEST_GUILESS_MAIN(TestWin32Window)
#include "tst_win32_window.moc"
