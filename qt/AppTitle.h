#pragma once

#include <QObject>
#include <QString>

// The application's title: the text of its task bar button. The main window shows it as its
// icon name, so its caption can stay as it is.
class TAppTitle : public QObject
{
    Q_OBJECT

public:
    static TAppTitle &Instance();

    QString Title() const { return FTitle; }
    void SetTitle(const QString &Title);

signals:
    void TitleChanged(const QString &Title);

private:
    QString FTitle;
};
