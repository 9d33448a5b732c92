#pragma once

#include <array>
#include <string>
#include <vector>
#include <windows.h>

#include <commctrl.h>

#include "Colours.h"
#include "Dpi.h"
#include "Log.h"
#include "WindowGone.h"
#include "__Clock.h"
#include "core/Stopwatch.h"

// The stopwatch's one window: the controls, bound to the stopwatch's handlers.
class TForm1 final : private TStopwatchView
{
public:
    TForm1(HINSTANCE Instance, const TClocks &Clocks = SystemClocks(),
           const TRegionalText &Regional = SystemRegionalText());
    ~TForm1() override;
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // Creates the window and its controls, not yet shown, in the primary screen's work area:
    // centred where it fits, else with its title bar at the area's top-left.
    bool Create();

    HWND Handle = nullptr;
    HWND TN1 = nullptr;
    HWND Page0 = nullptr;
    HWND Page1 = nullptr;
    HWND Panel2 = nullptr;
    // BitBtn1 and the others, in the order of Design::Buttons.
    std::array<HWND, Design::ButtonCount> BitBtns{};
    HWND Panel3 = nullptr;
    HWND GroupBox1 = nullptr;
    HWND LabelSec = nullptr;
    HWND GroupBox2 = nullptr;
    HWND Memo1 = nullptr;
    HWND Panel4 = nullptr;
    HWND Panel1 = nullptr;
    HWND LabelTime = nullptr;
    HWND CheckBox1 = nullptr;
    HWND Hints = nullptr;

    TStopwatch Stopwatch;
    TLog Log;

    // Runs the tick at once when it is overdue, and shows it: Windows posts WM_TIMER only when
    // the queue is otherwise empty and paints only when no input waits, so a flood of keys
    // would hold the display still. The message loop calls it for every message but the tick.
    void RunOverdueTick();

    void CheckBox1Click();
    bool FormCloseQuery();
    // Tells the window of a click of Button as a mouse click does, without moving the focus.
    void ClickControl(HWND Button);

    // Shows page Index of TN1 and hides the other; the focus leaves a page that is hidden.
    void ShowPage(int Index);
    // The controls that Tab walks through, in order: the tab bar itself, the pages' controls,
    // the status strip's.
    std::vector<HWND> TabOrder() const;

private:
    void SetLabelSec(const std::string &Text) override;
    std::string LabelSecText() const override;
    void SetLabelTime(const std::string &Text) override;
    void LogAppend(const std::string &Line) override;
    void LogClear() override;
    void SetLogReadOnly(bool ReadOnly) override;
    void SelectFirstPage() override;
    void StartTimer(unsigned Ms) override;
    void StopTimer() override;
    void SetAppTitle(const std::string &Title) override;
    void SetCaption(const std::string &Caption) override;
    void Click(TButton Button) override;

    static LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L);
    LRESULT Dispatch(UINT Message, WPARAM W, LPARAM L);

    // The window's messages.
    void OnCommand(int Id, int Code);
    void OnNotify(const NMHDR &Note);
    // The brush and colours for a control that the window colours itself; null for the others.
    HBRUSH OnCtlColor(HDC Dc, HWND Control);
    void OnSysColorChange(WPARAM W, LPARAM L);
    void OnSettingChange(WPARAM Setting);
    void OnDisplayChange();
    void OnTimer(UINT_PTR Id);
    // Kind: SIZE_MINIMIZED, SIZE_MAXIMIZED, ...
    void OnSize(WPARAM Kind);
    void OnDpiChanged(UINT Dpi, const RECT &Suggested);
    void OnActivate(int State);
    void OnSetFocus();
    void OnClose();
    void OnDestroy();
    LRESULT OnNcDestroy(WPARAM W, LPARAM L);
    // New system colours or a switch of high contrast.
    void ColoursChanged();
    // The group boxes drawn in the visual style, or as without one, in the form's colours, where
    // the style's caption colour does not read on the face.
    void StyleGroupBoxes();

    bool RegisterClasses() const;
    // Opens the window at the design's client size, in the primary screen's work area.
    void PlaceOpening(DWORD Style, DWORD ExStyle);
    void CreateControls();
    void CreateTabs();
    void CreateButtons();
    // Panel3: the time display and the log, each with its group box.
    void CreateDisplayAndLog();
    void CreateStrip();
    void CreateHints();
    // What screen readers are told of the controls beyond their texts.
    void DescribeControls();
    // Fonts and pictures for the window's present resolution.
    void MakeResources();
    void FreeResources();
    // The display's and the log's colours and brushes for the system's present colours.
    void MakeColours();
    void FreeColours();
    void ApplyFonts();
    void Layout();
    // Places Window at the design's rectangle, scaled.
    void PlaceScaled(HWND Window, const TRect &Design) const;
    // Panel3 at Left in its page, Width by Height, and what lies in it.
    void LayoutPanel3(int Left, int Width, int Height);
    void PlaceLabelTime();
    // The status clock's tooltip: its whole text, or none.
    void ShowLabelTimeHint(const std::wstring &Hint);
    // Moves the window back into its screen's work area when it is outside, as far as needed.
    void KeepReachable();
    int Scaled(int Pixels96) const { return ::Scaled(Pixels96, FDpi); }

    HINSTANCE FInstance;
    UINT FDpi = 96;
    TDpiResources FResources;
    TViewColours FColours{};
    HBRUSH FBrushDisplay = nullptr;
    HBRUSH FBrushLog = nullptr;
    std::wstring FLabelTime;
    // What the status clock shows of FLabelTime, and its tooltip.
    std::wstring FLabelTimeShown;
    std::wstring FLabelTimeHint;
    std::string FLabelSec;
    std::wstring FCaption;
    // The control that had the focus when the window was last deactivated.
    HWND FLastFocus = nullptr;
    // Whether Wine's X window is still there, looked at every tick.
    TWindowWatch FWatch;
    // Whether the group boxes follow the visual style, as every control does at first.
    bool FBoxesStyled = true;
};

extern TForm1 *Form1;
