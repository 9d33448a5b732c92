/*
 * Builds whole-line log patterns: the start, stop and lap methods supply a head, and Line adds the
 * elapsed time and stamp as groups 1 and 2.
 */
#include "LogLines.h"

TLogLines::TLogLines(QString Stamp, QString LapStamp)
    : FStamp(std::move(Stamp)), FLapStamp(std::move(LapStamp))
{
}

QString TLogLines::Separator()
{
    return QString(35, QLatin1Char('-'));
}

QString TLogLines::AnyStamp()
{
    // Words parted by single spaces, so a double space never matches inside a stamp.
    return QStringLiteral("\\S+(?: \\S+)*");
}

QRegularExpression TLogLines::Line(const QString &Head, const QString &Stamp) const
{
    // Head and Stamp go in as patterns, so a capturing group in Head would shift the numbering.
    return QRegularExpression(QStringLiteral("^") + Head +
                              QStringLiteral("(\\d{3,}:\\d\\d:\\d\\d\\.\\d\\d)  (") + Stamp +
                              QStringLiteral(")$"));
}

QRegularExpression TLogLines::Start() const
{
    return Line(QStringLiteral("СТАРТ: "), FStamp);
}

QRegularExpression TLogLines::Stop() const
{
    return Line(QStringLiteral("СТОП : "), FStamp);
}

QRegularExpression TLogLines::Lap(int Number) const
{
    // Lap 7 is padded to "   7", lap 12 to "  12".
    const QString Head = Number > 0
                             ? QRegularExpression::escape(QStringLiteral("%1").arg(Number, 4))
                             : QStringLiteral(" *\\d+");
    return Line(Head + QStringLiteral("\\. "), FLapStamp);
}
