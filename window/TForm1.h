#pragma once

#include <QWidget>
#include <cstdint>

#include "window/__Clock.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

// The stopwatch's one window.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(TClocks &Clocks = SystemClocks(), QWidget *Parent = nullptr);
    ~TForm1() override;

    QTabWidget *TN1;
    QFrame *Panel2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QFrame *Panel3;
    QGroupBox *GroupBox1;
    QLabel *LabelSec;
    QGroupBox *GroupBox2;
    QPlainTextEdit *Memo1;
    QLabel *Panel4;
    QFrame *Panel1;
    QLabel *LabelTime;
    QCheckBox *CheckBox1;
    QTimer *Timer1;

    bool IsRunning = false;
    double StartTime = 0;
    double CurTime = 0;
    int32_t LapCount = 0;
    uint16_t ElapsedHour = 0;
    uint16_t ElapsedMin = 0;
    uint16_t ElapsedSec = 0;
    uint16_t ElapsedMSec = 0;

public slots:
    void FormCreate();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void CheckBox1Click();

public:
    bool FormCloseQuery();
    // Sees every key pressed in the window before the focused control; a Key set to 0 is
    // consumed.
    void FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    // Decodes CurTime less StartTime into the elapsed fields and shows them.
    void ShowElapsed();

    TClocks &FClocks;
};

extern TForm1 *Form1;
