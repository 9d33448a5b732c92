#pragma once

#include <QRegularExpression>
#include <QString>

// The lines a run writes to the log, as patterns, for the Linux and the Windows edition alike:
// a separator, "СТАРТ: <elapsed>  <stamp>", "<number>. <elapsed>  <lap stamp>" for each lap,
// "СТОП : <elapsed>  <stamp>", a separator. The stamps are what follows the elapsed time: a date
// and a time of day in the shape the regional settings give, or any words by default.
class TLogLines
{
public:
    explicit TLogLines(QString Stamp = AnyStamp(), QString LapStamp = AnyStamp());

    static QString Separator();
    static QString AnyStamp();

    // The start and the stop line; the first group is the elapsed time, the second the stamp.
    QRegularExpression Start() const;
    QRegularExpression Stop() const;
    // Lap Number's line, the number right-aligned in four columns, or any lap's when Number is
    // 0; the first group is the elapsed time, the second the stamp.
    QRegularExpression Lap(int Number = 0) const;

private:
    QRegularExpression Line(const QString &Head, const QString &Stamp) const;

    QString FStamp;
    QString FLapStamp;
};
