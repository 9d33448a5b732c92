; The Windows installer: the 64-bit program on 64-bit Windows, the 32-bit one otherwise, into
; Program Files\Stopwatch, with a Start-menu shortcut and an entry in Apps & features. /S
; installs and uninstalls silently. makensis -DVERSION=... -DWIN32_EXE=... -DWIN64_EXE=...
; -DLICENSE=... -DREADME=... -DOUTFILE=...; -DAMD64 makes a 64-bit installer of the same script.
Unicode true
!ifdef AMD64
Target amd64-unicode
!endif

!include LogicLib.nsh
!include x64.nsh

!define APP "Секундомер"
; The folder's name is ASCII: Wine stores a shortcut's target in the system code page, and one
; that cannot spell it leaves the shortcut pointing nowhere. Earlier installers used
; "Секундомер"; -DFOLDER=... makes one like them, for the test of an update.
!ifndef FOLDER
!define FOLDER "Stopwatch"
!endif
!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Stopwatch"

Name "${APP}"
Caption "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
InstallDir "$PROGRAMFILES\${FOLDER}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Russian.nlf"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${APP}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы «${APP}»"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Лицензия MIT"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        Delete "$0\stopwatch.exe"
        Delete "$0\LICENSE.txt"
        Delete "$0\README.txt"
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        File "/oname=stopwatch.exe" "${WIN64_EXE}"
    ${Else}
        File "/oname=stopwatch.exe" "${WIN32_EXE}"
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
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$INSTDIR\stopwatch.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINST}"
SectionEnd
