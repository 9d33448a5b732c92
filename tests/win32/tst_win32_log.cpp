// The Windows edition's log under Wine, driven as a user drives it and read by the tests' probe:
// its view kept through minimise, maximise, restore and resize; Undo after a run, which takes
// back only what the user typed; no paste into it during a run, and no write from another
// program either.
#include <QTest>
#include <functional>
#include <span>

#include "WineTest.h"

class TestWin32Log : public TWineTest
{
    Q_OBJECT

    // The log's view as the probe reads it; Char asks which line holds that character.
    struct TView {
        int First = -1;
        int Count = 0;
        int FirstChar = -1;
        bool LastInView = false;
        int LineOfChar = -1;
        QString Text;
    };
    TView View(const QString &Arch, int Char = -1) const
    {
        const QMap<QString, int> N = ProbeNumbers(
            Arch, Char < 0 ? QStringList{QStringLiteral("view")}
                           : QStringList{QStringLiteral("view"), QString::number(Char)});
        TView V;
        if (N.isEmpty())
            return V;
        V.First = N.value(QStringLiteral("first"));
        V.Count = N.value(QStringLiteral("count"));
        V.FirstChar = N.value(QStringLiteral("firstchar"));
        V.LastInView = N.value(QStringLiteral("lastinview")) == 1;
        V.LineOfChar = N.value(QStringLiteral("lineofchar"), -1);
        V.Text = QStringLiteral("first line %1 of %2 (character %3), last line %4in view")
                     .arg(V.First)
                     .arg(V.Count)
                     .arg(V.FirstChar)
                     .arg(V.LastInView ? QString() : QStringLiteral("not "));
        return V;
    }

    // The window's state as Windows has it.
    QString State(const QString &Arch) const
    {
        return Probe(Arch, {QStringLiteral("state")}).Text();
    }

    // A double click on the title bar, which openbox takes to maximise or restore.
    bool ToggleMaximised(const TRunningCopy &Copy) const
    {
        const QRect Frame = X->FrameGeometry(Copy.Window);
        const QRect Client = X->Geometry(Copy.Window);
        if (!Frame.isValid() || !Client.isValid())
            return false;
        const QPoint Bar(Frame.left() + Frame.width() / 3, (Frame.top() + Client.top()) / 2);
        return X->Run(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(Bar.x()),
                       QString::number(Bar.y())})
                   .Ok &&
               X->Run(QStringLiteral("xdotool"),
                      {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")})
                   .Ok;
    }

    // Sets the clipboard; xclip stays behind as its owner until Wine takes it over.
    bool SetClipboard(const QString &Text) const
    {
        return X
            ->Run(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("printf %s \"$0\" | xclip -selection clipboard -i >/dev/null 2>&1"),
                 Text})
            .Ok;
    }

    bool InMenu() const
    {
        return Probe(Arch, {QStringLiteral("menu")}).Text().trimmed() == QLatin1String("1");
    }

    // The log's context menu, opened with the right button, and its Paste chosen with the keys:
    // from no selection, Up goes to the last item, Select All, then Delete, then Paste. Back
    // when the menu has closed again. The keys wait until the menu tracks them, since before
    // that they would go to the log; under load a right click can come before the window takes
    // input, and is then made again, once the menu is surely not open.
    bool PasteFromMenu(const TRunningCopy &Copy) const
    {
        bool Open = false;
        for (int Try = 0; Try < 3 && !Open; ++Try) {
            if (!X->Run(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), Copy.Window,
                         QStringLiteral("200"), QStringLiteral("110")})
                     .Ok ||
                !X->Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")})
                     .Ok)
                return false;
            Open = QTest::qWaitFor([&] { return InMenu(); }, 5000);
        }
        if (!Open) {
            qWarning("the log's menu did not open");
            return false;
        }
        for (const QString &Key : {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                                   QStringLiteral("Return")})
            if (!X->Key(Key))
                return false;
        if (!QTest::qWaitFor([&] { return !InMenu(); }, 10000)) {
            qWarning("the log's menu did not close");
            return false;
        }
        return true;
    }

    // A run of Laps laps, stopped: separator, start, the laps, stop, separator in the log, the
    // stop's lines after the laps.
    void FillLog(const TRunningCopy &Copy, int Laps)
    {
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(Laps),
                        QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("space")},
                       60000)
                    .Ok);
        QVERIFY2(StopRun(Copy), qPrintable(Title(Copy)));
        QTRY_VERIFY_WITH_TIMEOUT(
            ProbeText(Arch, QStringLiteral("log")).split(QStringLiteral("\r\n")).size() == Laps + 4,
            30000);
    }

    bool MinimiseAndRestore(const TRunningCopy &Copy) const
    {
        return X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), Copy.Window})
                   .Ok &&
               QTest::qWaitFor([&] { return State(Arch) == QStringLiteral("minimised"); }, 10000) &&
               X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Copy.Window})
                   .Ok &&
               QTest::qWaitFor([&] { return State(Arch) == QStringLiteral("normal"); }, 10000);
    }

    // Under load openbox may take the double click for two single ones; the state is then
    // checked afresh before each new try, so that a late toggle is not undone.
    bool SetMaximised(const TRunningCopy &Copy, bool On) const
    {
        const QString Wanted = On ? QStringLiteral("maximised") : QStringLiteral("normal");
        for (int Try = 0; Try < 3; ++Try) {
            if (State(Arch) == Wanted)
                return true;
            if (!ToggleMaximised(Copy))
                return false;
            if (QTest::qWaitFor([&] { return State(Arch) == Wanted; }, 5000))
                return true;
        }
        return false;
    }

    bool ResizeTo(const TRunningCopy &Copy, QSize Size) const
    {
        return X->Run(QStringLiteral("xdotool"),
                      {QStringLiteral("windowsize"), Copy.Window, QString::number(Size.width()),
                       QString::number(Size.height())})
                   .Ok &&
               QTest::qWaitFor([&] { return X->Geometry(Copy.Window).size() == Size; }, 10000);
    }

    // What the view must come to, judged on the probe's reading.
    using TCheck = std::function<bool(const TView &)>;
    static TCheck Exactly(const TView &Was)
    {
        return
            [&Was](const TView &V) { return V.First == Was.First && V.FirstChar == Was.FirstChar; };
    }
    static TCheck LastInView()
    {
        return [](const TView &V) { return V.LastInView && V.First >= 0 && V.First < V.Count; };
    }
    // The line that held the top character is at the top, and below it the log goes on.
    static TCheck SameTop()
    {
        return [](const TView &V) {
            return V.First == V.LineOfChar && V.First < V.Count && !V.LastInView;
        };
    }

    struct TViewStep {
        const char *Name;
        std::function<bool()> Act;
        TCheck Then;
        bool FromTop; // the probe also asks where the scrolled view's top character is
    };
    void RunViewSteps(std::span<const TViewStep> Steps, const TView &Scrolled)
    {
        for (const TViewStep &Step : Steps) {
            QVERIFY2(Step.Act(), Step.Name);
            TView Got;
            const bool Kept = QTest::qWaitFor(
                [&] {
                    Got = View(Arch, Step.FromTop ? Scrolled.FirstChar : -1);
                    return Step.Then(Got);
                },
                10000);
            QVERIFY2(Kept, qPrintable(QStringLiteral("%1: %2").arg(Step.Name, Got.Text)));
        }
    }

    // Scrolled up with the wheel over the log to about its middle, where even the maximised
    // window has more of the log below its top line than it shows.
    void ScrollToMiddle(const TRunningCopy &Copy, const TView &AtEnd, TView &Scrolled)
    {
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), Copy.Window,
                        QStringLiteral("200"), QStringLiteral("110")})
                    .Ok);
        QVERIFY(QTest::qWaitFor(
            [&] {
                X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("5"),
                        QStringLiteral("4")});
                Scrolled = View(Arch);
                return Scrolled.First >= 0 && Scrolled.First <= AtEnd.First / 2;
            },
            30000));
        QVERIFY2(!Scrolled.LastInView, qPrintable(Scrolled.Text));
    }

private slots:
    // Minimised and restored, the log shows what it showed; maximised, restored and resized,
    // its last line stays in view when it was, and otherwise the line at its top stays there.
    // It is never blank. The log is long: more lines than the maximised window shows.
    void viewKeptThroughMinimiseMaximiseResize_data() { ArchTable(); }
    void viewKeptThroughMinimiseMaximiseResize()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        const QSize FirstSize = X->Geometry(Copy.Window).size();
        FillLog(Copy, 120);
        if (QTest::currentTestFailed())
            return;
        const TView AtEnd = View(Arch);
        QVERIFY2(AtEnd.LastInView && AtEnd.First > 0, qPrintable(AtEnd.Text));

        const auto Minimise = [&] { return MinimiseAndRestore(Copy); };
        const auto Maximise = [&](bool On) { return [&, On] { return SetMaximised(Copy, On); }; };
        const auto Resize = [&](QSize Size) { return [&, Size] { return ResizeTo(Copy, Size); }; };
        TView Scrolled;
        const QSize Larger(FirstSize.width() + 300, FirstSize.height() + 250);
        const TViewStep AtTheEnd[] = {
            {"minimised and restored at the end", Minimise, Exactly(AtEnd), false},
            {"maximised at the end", Maximise(true), LastInView(), false},
            {"restored from maximised at the end", Maximise(false), Exactly(AtEnd), false},
            {"made larger at the end", Resize(Larger), LastInView(), false},
            {"its first size again at the end", Resize(FirstSize), Exactly(AtEnd), false},
        };
        const TViewStep InTheMiddle[] = {
            {"minimised and restored in the middle", Minimise, Exactly(Scrolled), false},
            {"maximised in the middle", Maximise(true), SameTop(), true},
            {"restored from maximised in the middle", Maximise(false), Exactly(Scrolled), false},
            {"made larger in the middle", Resize(Larger), SameTop(), true},
            {"its first size again in the middle", Resize(FirstSize), Exactly(Scrolled), false},
        };
        RunViewSteps(AtTheEnd, Scrolled);
        if (QTest::currentTestFailed())
            return;
        ScrollToMiddle(Copy, AtEnd, Scrolled);
        if (QTest::currentTestFailed())
            return;
        RunViewSteps(InTheMiddle, Scrolled);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Close(Copy));
    }

    // A log that the maximised window shows whole, scrolled up by the user: maximised it shows
    // all of it, and restored it is back where the user left it, not at its end. A lap taken
    // while maximised does move it to the end, where the next restore keeps it.
    void scrolledViewKeptWhenTheMaximisedWindowShowsAll_data() { ArchTable(); }
    void scrolledViewKeptWhenTheMaximisedWindowShowsAll()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        const int Laps = 16;
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(Laps),
                        QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("space")},
                       60000)
                    .Ok);
        QTRY_VERIFY_WITH_TIMEOUT(
            ProbeText(Arch, QStringLiteral("log")).split(QStringLiteral("\r\n")).size() == Laps + 2,
            30000);
        const auto Maximised = [&](bool On) {
            return ToggleMaximised(Copy) &&
                   QTest::qWaitFor(
                       [&] {
                           return State(Arch) ==
                                  (On ? QStringLiteral("maximised") : QStringLiteral("normal"));
                       },
                       10000);
        };
        // Scrolled up with the wheel, a few lines from the top.
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), Copy.Window,
                        QStringLiteral("200"), QStringLiteral("110")})
                    .Ok);
        TView Scrolled;
        QVERIFY(QTest::qWaitFor(
            [&] {
                X->Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("4")});
                Scrolled = View(Arch);
                return Scrolled.First >= 0 && Scrolled.First <= 6;
            },
            30000));
        QVERIFY2(Scrolled.First > 0 && !Scrolled.LastInView, qPrintable(Scrolled.Text));
        TView Got;
        QVERIFY(Maximised(true));
        QVERIFY2(
            QTest::qWaitFor([&] { return (Got = View(Arch)).LastInView && Got.First == 0; }, 10000),
            qPrintable(QStringLiteral("maximised: ") + Got.Text));
        QVERIFY(Maximised(false));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         Got = View(Arch);
                         return Got.First == Scrolled.First && Got.FirstChar == Scrolled.FirstChar;
                     },
                     10000),
                 qPrintable(QStringLiteral("restored: %1, was %2").arg(Got.Text, Scrolled.Text)));

        // Maximised again, a lap: the log follows it, and restored it shows its end.
        QVERIFY(Maximised(true));
        QVERIFY(X->Key(QStringLiteral("space")));
        QTRY_VERIFY_WITH_TIMEOUT(
            ProbeText(Arch, QStringLiteral("log")).split(QStringLiteral("\r\n")).size() == Laps + 3,
            10000);
        QVERIFY(Maximised(false));
        QVERIFY2(
            QTest::qWaitFor([&] { return (Got = View(Arch)).LastInView && Got.First > 0; }, 10000),
            qPrintable(QStringLiteral("restored after a lap: ") + Got.Text));
        QVERIFY(StopRun(Copy));
        QVERIFY(Close(Copy));
    }

    // After a run, Undo (Ctrl+Z, or EM_UNDO from another program) takes back none of the
    // stopwatch's lines and does not bring back what Start cleared; what the user typed, it
    // takes back.
    void undoTakesBackOnlyTheUsersEdits_data() { ArchTable(); }
    void undoTakesBackOnlyTheUsersEdits()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        const QString Log = QStringLiteral("log");
        // Typed into the idle log first: an edit Undo could take back, until Start.
        QVERIFY(X->Click(Copy.Window, 200, 110));
        QVERIFY(X->Key(QStringLiteral("ctrl+End")));
        QVERIFY(X->Key(QStringLiteral("x")));
        QTRY_VERIFY_WITH_TIMEOUT(ProbeText(Arch, Log).endsWith(QLatin1Char('x')), 10000);
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        for (int Lap = 0; Lap < 2; ++Lap)
            QVERIFY(X->Key(QStringLiteral("space")));
        QVERIFY(StopRun(Copy));
        QString Run;
        QTRY_VERIFY_WITH_TIMEOUT(
            (Run = ProbeText(Arch, Log)).split(QStringLiteral("\r\n")).size() == 6, 10000);
        QVERIFY2(Run.startsWith(QString(35, QLatin1Char('-'))), qPrintable(Run));

        // Ctrl+Z in the log, then a letter typed at the end, which shows that the keys are in:
        // the run's lines are all there, and the letter after them.
        QVERIFY(X->Key(QStringLiteral("ctrl+z")));
        QVERIFY(X->Key(QStringLiteral("ctrl+End")));
        QVERIFY(X->Key(QStringLiteral("y")));
        QString Got;
        QVERIFY2(
            QTest::qWaitFor([&] { return (Got = ProbeText(Arch, Log)).endsWith(QLatin1Char('y')); },
                            10000),
            qPrintable(Got));
        QCOMPARE(Got, Run + QLatin1Char('y'));
        // The letter is the user's own edit: Undo takes it back, and only it.
        QVERIFY(X->Key(QStringLiteral("ctrl+z")));
        QVERIFY2(QTest::qWaitFor([&] { return (Got = ProbeText(Arch, Log)) == Run; }, 10000),
                 qPrintable(Got));

        // Another run, and EM_UNDO sent from another program: nothing changes.
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("space")));
        QVERIFY(StopRun(Copy));
        QTRY_VERIFY_WITH_TIMEOUT(
            (Run = ProbeText(Arch, Log)).split(QStringLiteral("\r\n")).size() == 5, 10000);
        QVERIFY(Probe(Arch, {QStringLiteral("undo")}).Ok);
        QCOMPARE(ProbeText(Arch, Log), Run);
        QVERIFY(Close(Copy));
    }

    // During a run nothing pastes into the log: neither Paste from its context menu nor
    // WM_PASTE from another program. Idle, the same menu pastes.
    void readOnlyDuringRun_data() { ArchTable(); }
    void readOnlyDuringRun()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        const QString Log = QStringLiteral("log");
        const QString Pasted = QStringLiteral("вставка");
        QVERIFY(SetClipboard(Pasted));
        QVERIFY(PasteFromMenu(Copy));
        QString Got;
        QVERIFY2(
            QTest::qWaitFor([&] { return (Got = ProbeText(Arch, Log)).contains(Pasted); }, 10000),
            qPrintable(Got));

        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("space")));
        QString Run;
        QTRY_VERIFY_WITH_TIMEOUT(
            (Run = ProbeText(Arch, Log)).split(QStringLiteral("\r\n")).size() == 3, 10000);
        QVERIFY(PasteFromMenu(Copy));
        QCOMPARE(ProbeText(Arch, Log), Run);
        QVERIFY(Probe(Arch, {QStringLiteral("paste")}).Ok);
        QCOMPARE(ProbeText(Arch, Log), Run);
        // The run goes on: the menu's keys took no laps, and Esc stops it.
        QVERIFY(StopRun(Copy));
        QVERIFY(ProbeText(Arch, Log).startsWith(Run + QStringLiteral("\r\nСТОП : ")));
        QVERIFY(Close(Copy));
    }

    // During a run the log is the stopwatch's: nothing another program sends or posts to it
    // changes it or makes it editable, put_accValue is refused, and MSAA calls it read-only;
    // the stopwatch's own writes go on (laps, Start afresh, Stop). Idle, other programs write it
    // as Windows lets them, dictation and text expanders among them, and it is not read-only.
    void otherProgramsCannotWriteDuringARun_data() { ArchTable(); }
    void otherProgramsCannotWriteDuringARun()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        const QString Log = QStringLiteral("log");
        const auto ReadOnly = [&] {
            return Probe(Arch, {QStringLiteral("states"), Log})
                .Text()
                .split(QLatin1Char(' '))
                .contains(QStringLiteral("readonly"));
        };
        const auto Lines = [&] { return ProbeText(Arch, Log).split(QStringLiteral("\r\n")); };
        const QString Foreign = QStringLiteral("чужой текст");

        // Idle: written as Windows lets other programs write an edit control.
        QVERIFY(!ReadOnly());
        const auto Sent = [&](const QStringList &Write) {
            const TRun Done = Probe(Arch, Write);
            if (!Done.Ok)
                qWarning("%s: %s", qPrintable(Write.join(QLatin1Char(' '))), qPrintable(Done.Why));
            return Done.Ok;
        };
        QVERIFY(Sent({QStringLiteral("send"), QStringLiteral("settext"), Foreign}));
        QCOMPARE(ProbeText(Arch, Log), Foreign);
        QVERIFY(Sent(
            {QStringLiteral("send"), QStringLiteral("replacesel"), QStringLiteral("+вставка")}));
        QVERIFY(ProbeText(Arch, Log).contains(QStringLiteral("+вставка")));
        QCOMPARE(Probe(Arch, {QStringLiteral("setvalue"), QStringLiteral("значение")}).Text(),
                 QStringLiteral("00000000"));
        QCOMPARE(ProbeText(Arch, Log), QStringLiteral("значение"));

        QVERIFY(SetClipboard(QStringLiteral("буфер")));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("space")));
        QString Run;
        QTRY_VERIFY_WITH_TIMEOUT(
            (Run = ProbeText(Arch, Log)).split(QStringLiteral("\r\n")).size() == 3, 10000);
        QVERIFY(ReadOnly());
        // Every way in, sent and posted; "unlock" would make the log editable, and the posted
        // letter after it would then go in.
        const QList<QStringList> Writes{
            {QStringLiteral("send"), QStringLiteral("settext"), Foreign},
            {QStringLiteral("send"), QStringLiteral("replacesel"), Foreign},
            {QStringLiteral("send"), QStringLiteral("unlock")},
            {QStringLiteral("post"), QStringLiteral("unlock")},
            {QStringLiteral("send"), QStringLiteral("char")},
            {QStringLiteral("post"), QStringLiteral("char")},
            {QStringLiteral("send"), QStringLiteral("cut")},
            {QStringLiteral("post"), QStringLiteral("cut")},
            {QStringLiteral("send"), QStringLiteral("clear")},
            {QStringLiteral("post"), QStringLiteral("clear")},
            {QStringLiteral("send"), QStringLiteral("undo")},
            {QStringLiteral("post"), QStringLiteral("undo")},
            {QStringLiteral("send"), QStringLiteral("emundo")},
            {QStringLiteral("post"), QStringLiteral("emundo")},
            {QStringLiteral("send"), QStringLiteral("paste")},
            {QStringLiteral("post"), QStringLiteral("paste")},
        };
        for (const QStringList &Write : Writes) {
            QVERIFY(Sent(Write));
            QVERIFY2(ProbeText(Arch, Log) == Run, qPrintable(Write.join(QLatin1Char(' '))));
        }
        const QString Refused = Probe(Arch, {QStringLiteral("setvalue"), Foreign}).Text();
        QVERIFY2(Refused.startsWith(QLatin1Char('8')), qPrintable(Refused));
        QCOMPARE(ProbeText(Arch, Log), Run);
        QVERIFY(ReadOnly());
        // A key comes after every message posted before it: by its lap they are all handled,
        // and the lap is the one change.
        QVERIFY(X->Key(QStringLiteral("space")));
        QString Got;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return (Got = ProbeText(Arch, Log)).count(QStringLiteral("\r\n")) == 3; },
                10000),
            qPrintable(Got));
        QVERIFY2(Got.startsWith(Run + QStringLiteral("\r\n   2. ")), qPrintable(Got));
        QVERIFY(!Got.contains(QLatin1Char('x')) && !Got.contains(QStringLiteral("буфер")));

        // Start clicked during the run begins afresh: the log's own clearing goes through.
        QVERIFY(X->Click(Copy.Window, 50, 21 + 8 + 16));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList Now = Lines();
                         return Now.size() == 2 && Now[1].startsWith(QStringLiteral("СТАРТ: "));
                     },
                     10000),
                 qPrintable(ProbeText(Arch, Log)));
        QVERIFY(ReadOnly());
        QVERIFY(StopRun(Copy));
        QTRY_COMPARE_WITH_TIMEOUT(Lines().size(), 4, 10000);
        QVERIFY(!ReadOnly());
        QVERIFY(Sent({QStringLiteral("send"), QStringLiteral("settext"), Foreign}));
        QCOMPARE(ProbeText(Arch, Log), Foreign);
        QVERIFY(Close(Copy));
    }
};

QTEST_GUILESS_MAIN(TestWin32Log)
#include "tst_win32_log.moc"
