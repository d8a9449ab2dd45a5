; The Windows installer of 「ピカリモ」ルーレット: a per-user install (no administrator rights) under
; %LOCALAPPDATA%\Programs, a Start-menu shortcut, an optional desktop shortcut and an uninstaller
; listed among the user's installed programs. The sets live in the roaming application-data folder,
; which neither the installer nor the uninstaller ever touches.
;
; Built by scripts/build_windows:
;   makensis -DVERSION=1.0.0 -DAPP_DIR=<deploy folder> -DFILES=<installed.nsh> -DUNFILES=<uninstalled.nsh>
;            -DICON=<app icon> -DOUTFILE=<setup exe> installer.nsi
; installed.nsh and uninstalled.nsh list the deploy folder's files one by one, so the uninstaller
; removes exactly what was installed and never a folder the host filled with files of their own.

; The app is 64-bit, and so is its installer (Wine without 32-bit support runs it too).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "「ピカリモ」ルーレット"
!define EXE "pikarimo_roulette.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PikarimoRoulette"
; The title of the app's window, by which a running copy is found.
!define WINDOW_TITLE "「ピカリモ」ルーレット"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\PikarimoRoulette"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "CompanyName" "Pikarimo"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Pikarimo"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} を起動する"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; Asks the host to close a running copy before its files are replaced or removed; a silent run
; gives up instead of waiting on a question nobody sees.
!macro WaitForClosedApp
  ${Do}
    FindWindow $0 "" "${WINDOW_TITLE}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} が起動しています。$\r$\nウィンドウを閉じてから「再試行」を押してください。セットは消えません。" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

Function .onInit
  SetShellVarContext current
  !insertmacro WaitForClosedApp
FunctionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro WaitForClosedApp
FunctionEnd

Section "${PRODUCT}（必須）" SecApp
  SectionIn RO
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  ; The shortcuts start the app in its own folder.
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Pikarimo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "デスクトップにショートカットを作る" SecDesktop
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecApp} "アプリ本体とスタートメニューのショートカットです。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "デスクトップにもショートカットを置きます。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
