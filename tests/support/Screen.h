#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include "XTools.h"

// Pictures of the screen as the user sees it (ImageMagick), and the text read off them
// (tesseract).
class TXScreen : public TXTools
{
public:
    // A picture of Area of the screen as the user sees it, whatever window covers what,
    // enlarged by Percent with Lanczos, which the recogniser reads more surely than blocky
    // pixels. False with Why set when it cannot be taken.
    bool Picture(const QRect &Area, const QString &File, int Percent, QString &Why) const;
    // The text in Area of the screen as a user reads it: its picture enlarged four times,
    // through tesseract with Args (languages, page mode). Empty with Why set when it fails.
    QString ReadScreen(const QRect &Area, const QStringList &Args, QString &Why) const;

protected:
    // Where the pictures go.
    virtual QString ScratchDir() const = 0;

private:
    mutable int FShots = 0; // names the pictures ReadScreen takes, so none is read twice
};
