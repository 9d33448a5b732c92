#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <cstdint>

// Whether the X11 window manager keeps windows above others: there is one that names itself on
// the root window (_NET_SUPPORTING_WM_CHECK) and lists _NET_WM_STATE_ABOVE in _NET_SUPPORTED.
// Follows managers that come, go or change while the program runs. Qt says nothing when its
// stay-on-top request is ignored.
class TX11Manager : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Null when the application does not run on X11.
    static TX11Manager *Watch(QObject *Parent);
    ~TX11Manager() override;

    bool KeepsAbove() const { return FKeepsAbove; }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *Result) override;

signals:
    void KeepsAboveChanged(bool KeepsAbove);

private:
    TX11Manager(void *Connection, uint32_t Root, QObject *Parent);
    bool Read();
    void Update();

    void *FConnection;
    uint32_t FRoot;
    uint32_t FSupported = 0;
    uint32_t FCheck = 0;
    uint32_t FAbove = 0;
    // The manager's own check window, whose destruction is the sign that it has gone.
    uint32_t FCheckWindow = 0;
    bool FKeepsAbove = false;
    // Several properties change together as a manager starts; they are read once after.
    QTimer FSettle;
};
