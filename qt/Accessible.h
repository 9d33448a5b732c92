#pragma once

#include <QString>
#include <QWidget>

class QAccessibleInterface;
class QObject;
class TForm1;

// What assistive tools are told of the window beyond Qt's own.
//
// Qt reports a plain QFrame as a frame, which screen readers take for a window of its own: focus
// inside the window's three panels went unspoken, since that "window" was never active. They are
// panels here. Qt's tabs all report the focus whenever their page is current; here only the tab
// of a focused tab bar does.
QAccessibleInterface *WindowAccessible(const QString &ClassName, QObject *Object);

// Installs WindowAccessible, once; before the first control is asked for its interface.
void InstallWindowAccessible();

// A brief message spoken without moving the focus: an unseen notification that is shown anew
// with each message, which screen readers speak as it shows. It draws nothing and takes no focus.
class TAnnouncement : public QWidget
{
    Q_OBJECT

public:
    explicit TAnnouncement(QWidget *Parent);

    void Say(const QString &Message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Makes the window's announcement and says through it each lap (its number and time) and each
// stop (the time) as it is written, and the text of a page without controls as it opens.
void AnnounceRuns(TForm1 &Form);

// What is said of a lap and of a stop, with the time the display shows.
QString LapSpoken(qint64 Lap, const QString &Elapsed);
QString StopSpoken(const QString &Elapsed);
