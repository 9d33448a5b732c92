/*
 * Takes a picture in two tool runs, a grab of the whole root window and then a crop with
 * enlargement, and reads text by handing such a picture to tesseract; a failed step leaves its
 * tool's message in Why.
 */
#include "Screen.h"

bool TXScreen::Picture(const QRect &Area, const QString &File, int Percent, QString &Why) const
{
    const QString Screen = File + QStringLiteral(".screen.png");
    const TRun Grab =
        Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), Screen});
    if (!Grab.Ok) {
        Why = Grab.Why;
        return false;
    }
    // For an area of 100x30 at (10,20) the crop is "100x30+10+20", and 400 percent makes it
    // 400x120. The +repage drops the offset that a crop keeps.
    const TRun Cut =
        Run(QStringLiteral("convert"),
            {Screen, QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4")
                 .arg(Area.width())
                 .arg(Area.height())
                 .arg(Area.x())
                 .arg(Area.y()),
             QStringLiteral("+repage"), QStringLiteral("-filter"), QStringLiteral("Lanczos"),
             QStringLiteral("-resize"), QStringLiteral("%1%").arg(Percent), File});
    if (!Cut.Ok) {
        Why = Cut.Why;
        return false;
    }
    return true;
}

QString TXScreen::ReadScreen(const QRect &Area, const QStringList &Args, QString &Why) const
{
    const QString Shot = ScratchDir() + QStringLiteral("/read-%1.png").arg(++FShots);
    if (!Picture(Area, Shot, 400, Why))
        return QString();
    // The "-" sends the text to standard output; recognition gets 60 seconds instead of the
    // default 15.
    const TRun Ocr =
        Run(QStringLiteral("tesseract"), QStringList{Shot, QStringLiteral("-")} + Args, 60000);
    if (!Ocr.Ok)
        Why = Ocr.Why;
    return QString::fromUtf8(Ocr.Out);
}
