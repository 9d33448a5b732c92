; The Windows installer: the 64-bit program on 64-bit Windows, the 32-bit one otherwise, into
; Program Files\Stopwatch, with a Start-menu shortcut and an entry in Apps & features. /S
; installs and uninstalls silently. makensis -DVERSION=... -DWIN32_EXE=... -DWIN64_EXE=...
; -DLICENSE=... -DREADME=... -DOUTFILE=...; -DAMD64 makes a 64-bit installer of the same script.
; A copy of the program that runs is closed before any file is touched: interactively the user
; is asked to close it, silently it is sent WM_CLOSE as a user would close it; when it does not
; end, nothing changes and the exit status is 2.
Unicode true
!ifdef AMD64
Target amd64-unicode
!endif

!include LogicLib.nsh
!include x64.nsh
!include WinMessages.nsh

!define APP "Секундомер"
; The folder's name is ASCII: Wine stores a shortcut's target in the system code page, and one
; that cannot spell it leaves the shortcut pointing nowhere. Earlier installers used
; "Секундомер"; -DFOLDER=... makes one like them, for the test of an update.
!ifndef FOLDER
!define FOLDER "Stopwatch"
!endif
!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Stopwatch"
!ifndef ICON
!define ICON "${__FILEDIR__}/../resources/MAINICON.ico"
!endif
; The program's single-copy guard: a named object after its file name, in capitals.
!define GUARD "STOPWATCH"
; The class of its main window.
!define FORM_CLASS "TForm1"
; How long a silent run waits for the program to end after asking it to close, in tenths of a
; second.
!define CLOSE_WAIT 50

Name "${APP}"
Caption "${APP} ${VERSION}"
UninstallCaption "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
InstallDir "$PROGRAMFILES\${FOLDER}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
ManifestDPIAware true
Icon "${ICON}"
UninstallIcon "${ICON}"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Russian.nlf"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${APP}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы «${APP}»"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Copyright (c) 2026 Участники проекта «Секундомер»"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; An earlier install in another folder, whose program is replaced too.
Var OldDir

; Whether a file is held open by a running program: it cannot be opened for writing.
!macro InUse FILE
    ${If} ${FileExists} "${FILE}"
        ClearErrors
        FileOpen $R9 "${FILE}" a
        ${If} ${Errors}
            StrCpy $R0 1
        ${Else}
            FileClose $R9
        ${EndIf}
    ${EndIf}
!macroend

!macro RunningCopyFunctions UN
; $R0 is 1 while a copy of the program runs: its guard exists, or its file is in use (by a copy
; in another session, whose guard is not seen here). Else empty.
Function ${UN}Busy
    Push $R9
    StrCpy $R0 ""
    System::Call 'kernel32::OpenFileMappingW(i 4, i 0, w "${GUARD}") p .R9'
    ${If} $R9 != 0
        System::Call 'kernel32::CloseHandle(p R9)'
        StrCpy $R0 1
    ${Else}
        !insertmacro InUse "$INSTDIR\stopwatch.exe"
        ${If} $OldDir != ""
            !insertmacro InUse "$OldDir\stopwatch.exe"
        ${EndIf}
    ${EndIf}
    Pop $R9
FunctionEnd

; Asks the program's windows to close, as their close button does: the windows of its class
; that belong to a process started from a stopwatch.exe.
Function ${UN}PostClose
    Push $0
    Push $1
    Push $2
    Push $3
    StrCpy $0 0
    ${Do}
        System::Call 'user32::FindWindowExW(p 0, p r0, w "${FORM_CLASS}", p 0) p .r0'
        ${If} $0 == 0
            ${ExitDo}
        ${EndIf}
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
        ; PROCESS_QUERY_LIMITED_INFORMATION
        System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r1) p .r2'
        StrCpy $3 ""
        ${If} $2 != 0
            System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN})'
            System::Call 'kernel32::CloseHandle(p r2)'
        ${EndIf}
        StrCpy $3 $3 "" -14
        ${If} $3 == "\stopwatch.exe"
            System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
        ${EndIf}
    ${Loop}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Sees that no copy of the program runs before files are changed; $R0 is empty when none runs
; (any more). Interactively the user is asked to close it, in a box above the program's window,
; which stays on top: Retry looks again, Cancel gives up. Silently the program is asked to
; close and awaited.
Function ${UN}CloseProgram
    Push $R1
    Push $R2
    Call ${UN}Busy
    ${If} $R0 != ""
    ${AndIf} ${Silent}
        StrCpy $R1 0
        ${Do}
            IntOp $R2 $R1 % 10
            ${If} $R2 = 0
                Call ${UN}PostClose
            ${EndIf}
            Sleep 100
            IntOp $R1 $R1 + 1
            Call ${UN}Busy
            ${If} $R1 >= ${CLOSE_WAIT}
                ${ExitDo}
            ${EndIf}
        ${LoopUntil} $R0 == ""
    ${ElseIf} $R0 != ""
        ; The box is owned by the installer's window: raised into the topmost band, the box
        ; opens above the program's window.
        System::Call 'user32::SetWindowPos(p $HWNDPARENT, p -1, i 0, i 0, i 0, i 0, i 0x13)'
        ${Do}
            ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION|MB_TOPMOST|MB_SETFOREGROUND "Программа «${APP}» запущена. Закройте её, чтобы продолжить." IDRETRY`
                ${ExitDo}
            ${EndIf}
            Call ${UN}Busy
        ${LoopUntil} $R0 == ""
        System::Call 'user32::SetWindowPos(p $HWNDPARENT, p -2, i 0, i 0, i 0, i 0, i 0x13)'
    ${EndIf}
    Pop $R2
    Pop $R1
FunctionEnd
!macroend
!insertmacro RunningCopyFunctions ""
!insertmacro RunningCopyFunctions "un."

; Ends the run with status 2 when a copy of the program still runs; nothing has changed yet.
!macro GiveUpIfRunning UN
    Call ${UN}CloseProgram
    ${If} $R0 != ""
        DetailPrint "Программа «${APP}» не закрыта: ничего не изменено."
        SetErrorLevel 2
        Abort
    ${EndIf}
!macroend

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
        ; Unless /D= chose another folder.
        ${If} $INSTDIR == "$PROGRAMFILES\${FOLDER}"
            StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER}"
        ${EndIf}
    ${EndIf}
FunctionEnd

Section
    SetShellVarContext all
    ; An update over an install in another folder, such as the old "Секундомер": its program and
    ; uninstaller go, so that one program remains; the shortcut and the uninstall entry, of the
    ; same names, are written anew below. Only the files an installer of ours put there.
    ReadRegStr $0 HKLM "${UNINST}" "InstallLocation"
    StrCpy $OldDir ""
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        StrCpy $OldDir $0
    ${EndIf}
    !insertmacro GiveUpIfRunning ""
    ; The program first: if it cannot be written after all, nothing else has changed.
    SetOutPath "$INSTDIR"
    ClearErrors
    ${If} ${RunningX64}
        File "/oname=stopwatch.exe" "${WIN64_EXE}"
    ${Else}
        File "/oname=stopwatch.exe" "${WIN32_EXE}"
    ${EndIf}
    ${If} ${Errors}
        DetailPrint "$INSTDIR\stopwatch.exe не записан."
        SetErrorLevel 2
        Abort
    ${EndIf}
    ${If} $OldDir != ""
        Delete "$OldDir\stopwatch.exe"
        Delete "$OldDir\LICENSE.txt"
        Delete "$OldDir\README.txt"
        Delete "$OldDir\uninstall.exe"
        RMDir "$OldDir"
    ${EndIf}
    File "/oname=LICENSE.txt" "${LICENSE}"
    File "/oname=README.txt" "${README}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\stopwatch.exe"

    WriteRegStr HKLM "${UNINST}" "DisplayName" "${APP}"
    WriteRegStr HKLM "${UNINST}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINST}" "Publisher" "Участники проекта «${APP}»"
    WriteRegStr HKLM "${UNINST}" "DisplayIcon" "$INSTDIR\stopwatch.exe"
    WriteRegStr HKLM "${UNINST}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINST}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINST}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINST}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINST}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINST}" "EstimatedSize" 400
SectionEnd

Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
FunctionEnd

Section Uninstall
    SetShellVarContext all
    !insertmacro GiveUpIfRunning "un."
    ; The program first: while it stays, so do the shortcut and the entry in Apps & features
    ; that remove it.
    Delete "$INSTDIR\stopwatch.exe"
    ${If} ${FileExists} "$INSTDIR\stopwatch.exe"
        DetailPrint "$INSTDIR\stopwatch.exe не удалён."
        SetErrorLevel 2
        Abort
    ${EndIf}
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINST}"
SectionEnd
