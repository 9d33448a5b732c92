; The Windows installer: the 64-bit program on 64-bit Windows, the 32-bit one otherwise, into
; Program Files\Stopwatch, or the folder of the copy already installed, with a Start-menu shortcut
; and an entry in Apps & features. /S installs and uninstalls silently. makensis -DVERSION=...
; -DWIN32_EXE=... -DWIN64_EXE=... -DLICENSE=... -DREADME=... -DOUTFILE=...; -DAMD64 makes a 64-bit
; installer of the same script.
; A copy of the program that runs from the folder it changes is closed before any file is
; touched: interactively the user is asked to close it, silently it is asked to close as a user
; would close it; when it does not end, nothing changes and the exit status is 2. Copies that run
; from elsewhere (a portable copy from the zip) are left alone.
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
; The class of the program's main window.
!define FORM_CLASS "TForm1"
; How long a silent run waits for the program to end after asking it to close, in milliseconds;
; as long again for a copy that has taken the request and is ending.
!define CLOSE_WAIT 5000
; SendMessageTimeout's SMTO_ABORTIFHUNG: a window that has stopped answering is not asked.
!define SMTO_ABORTIFHUNG 2

Name "${APP}"
Caption "${APP} ${VERSION}"
UninstallCaption "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
InstallDir "$PROGRAMFILES\${FOLDER}"
ShowInstDetails nevershow
; What the last page says: done, or that nothing was changed (set in .onInit, un.onInit and
; GiveUpIfRunning).
CompletedText "$Outcome"
SubCaption 4 "$OutcomeCaption"
UninstallSubCaption 2 "$OutcomeCaption"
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
Var Outcome
Var OutcomeCaption

; Whether a file is held open by a running program: it cannot be opened for writing. A running
; program's file always is, in any session, so this alone says whether a copy runs from a folder.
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
; $R0 is 1 while a copy of the program runs from a folder that this run changes: the install
; folder, and the earlier one that an update replaces. Else empty. A copy elsewhere, such as a
; portable one from the zip, does not count: it holds the program's single-copy guard too, but
; the guard does not say which copy holds it.
Function ${UN}Busy
    Push $R9
    StrCpy $R0 ""
    !insertmacro InUse "$INSTDIR\stopwatch.exe"
    ${If} $OldDir != ""
        !insertmacro InUse "$OldDir\stopwatch.exe"
    ${EndIf}
    Pop $R9
FunctionEnd

; $3 is 1 when the path in $3 is the program in a folder that this run changes, else empty.
; Long names on both sides, compared without regard to letter case, as Windows names files.
Function ${UN}Ours
    Push $4
    Push $5
    System::Call 'kernel32::GetLongPathNameW(w r3, w .r4, i ${NSIS_MAX_STRLEN}) i .r5'
    ${If} $5 = 0
        StrCpy $4 $3
    ${EndIf}
    StrCpy $3 ""
    StrCpy $5 "$INSTDIR\stopwatch.exe"
    System::Call 'kernel32::GetLongPathNameW(w r5, w .r5, i ${NSIS_MAX_STRLEN})'
    ${If} $4 == $5
        StrCpy $3 1
    ${ElseIf} $OldDir != ""
        StrCpy $5 "$OldDir\stopwatch.exe"
        System::Call 'kernel32::GetLongPathNameW(w r5, w .r5, i ${NSIS_MAX_STRLEN})'
        ${If} $4 == $5
            StrCpy $3 1
        ${EndIf}
    ${EndIf}
    Pop $5
    Pop $4
FunctionEnd

; Asks the program's windows to close, as their close button does: the windows of its class
; whose process runs the program from a folder that this run changes. The request is sent, not
; posted, and waits at most $R3 ms: a window that does not take it in that time (a stopped or
; busy program) never gets it, so that nothing is left queued that would close the program after
; this run has given up. $R4 becomes 1 when a window has taken it.
Function ${UN}AskToClose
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
            System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i .r1'
            System::Call 'kernel32::CloseHandle(p r2)'
            ${If} $1 = 0
                StrCpy $3 ""
            ${EndIf}
        ${EndIf}
        ${If} $3 != ""
            Call ${UN}Ours
        ${EndIf}
        ${If} $3 == 1
            System::Call 'user32::SendMessageTimeoutW(p r0, i ${WM_CLOSE}, p 0, p 0, i ${SMTO_ABORTIFHUNG}, i R3, *p .r1) p .r1'
            ${If} $1 != 0
                StrCpy $R4 1
                ; The window that took it is gone, and with it the place of the search; the
                ; others are asked in the next round.
                ${ExitDo}
            ${EndIf}
        ${EndIf}
    ${Loop}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Sees that no copy of the program runs from the folders this run changes before files are
; changed; $R0 is empty when none runs (any more). Interactively the user is asked to close it,
; in a box above the program's window, which stays on top: Retry looks again, Cancel gives up.
; Silently the program is asked to close, once a second, and awaited.
Function ${UN}CloseProgram
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    Call ${UN}Busy
    ${If} $R0 != ""
    ${AndIf} ${Silent}
        ; $R1 the start, $R2 the time since, $R5 when to ask next, all in ms.
        System::Call 'kernel32::GetTickCount() i .R1'
        StrCpy $R2 0
        StrCpy $R4 ""
        StrCpy $R5 0
        ${Do}
            ${If} $R2 >= $R5
            ${AndIf} $R2 < ${CLOSE_WAIT}
                ; Each request ends by the deadline: none is pending when this run gives up.
                IntOp $R3 ${CLOSE_WAIT} - $R2
                ${If} $R3 > 1000
                    StrCpy $R3 1000
                ${EndIf}
                Call ${UN}AskToClose
                IntOp $R5 $R2 + 1000
            ${EndIf}
            Sleep 100
            Call ${UN}Busy
            ${If} $R0 == ""
                ${ExitDo}
            ${EndIf}
            System::Call 'kernel32::GetTickCount() i .R2'
            IntOp $R2 $R2 - $R1
            ; A copy that has taken the request is closing and is given the time to end.
            StrCpy $R3 ${CLOSE_WAIT}
            ${If} $R4 != ""
                IntOp $R3 $R3 * 2
            ${EndIf}
        ${LoopUntil} $R2 >= $R3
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
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
FunctionEnd

; What the last page says when all went well: Russian.nlf's own words, which CompletedText and
; the subcaptions replace.
Function ${UN}SetOutcome
    StrCpy $Outcome "Готово"
    StrCpy $OutcomeCaption ": Операция завершена"
FunctionEnd
!macroend
!insertmacro RunningCopyFunctions ""
!insertmacro RunningCopyFunctions "un."

; Skips to Label, with status 2, when a copy of the program still runs; nothing has changed yet.
; The last page says so, with Закрыть to end.
!macro GiveUpIfRunning UN LABEL
    Call ${UN}CloseProgram
    ${If} $R0 != ""
        StrCpy $Outcome "Программа «${APP}» не закрыта: ничего не изменено."
        StrCpy $OutcomeCaption ": ничего не изменено"
        DetailPrint $Outcome
        SetErrorLevel 2
        Goto ${LABEL}
    ${EndIf}
!macroend

Function .onInit
    Call SetOutcome
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    ; Unless /D= chose another folder: that of the copy installed, so that an update leaves it
    ; where the user put it; else Program Files. The earlier releases' own folder "Секундомер"
    ; gives way to the ASCII one (see FOLDER).
    ${If} $INSTDIR == "$PROGRAMFILES\${FOLDER}"
        ${If} ${RunningX64}
            StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER}"
        ${EndIf}
        ReadRegStr $0 HKLM "${UNINST}" "InstallLocation"
        ${If} $0 != ""
        ${AndIf} ${FileExists} "$0\uninstall.exe"
        ${AndIf} $0 != "$PROGRAMFILES\Секундомер"
        ${AndIf} $0 != "$PROGRAMFILES64\Секундомер"
            StrCpy $INSTDIR $0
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
    !insertmacro GiveUpIfRunning "" done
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
done:
SectionEnd

Function un.onInit
    Call un.SetOutcome
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
FunctionEnd

Section Uninstall
    SetShellVarContext all
    !insertmacro GiveUpIfRunning "un." done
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
done:
SectionEnd
