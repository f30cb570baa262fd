; Installer of the Windows program, built by scripts/windows --package.
; makensis -DVERSION=1.0 -DDOSSIER=<staged folder> -DFICHIERS=<list of File lines>
;          -DSUPPRESSIONS=<list of Delete lines> -DSORTIE=<setup.exe> kelvor.nsi
; The two lists are written from the staged folder, so the uninstaller removes exactly
; what was installed and never a file the user put beside it.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUIT "Kelvor"
!define EDITEUR "Kelvor"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvor"
!define TYPE_EXPERIENCE "Kelvor.Experience"

Name "${PRODUIT} ${VERSION}"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\${PRODUIT}"
InstallDirRegKey HKLM "${CLE_DESINSTALLATION}" "InstallLocation"
BrandingText "${PRODUIT} ${VERSION}"

VIProductVersion "${VERSION_QUATRE}"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUIT}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${PRODUIT}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${EDITEUR}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kelvor.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Lancer ${PRODUIT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUIT} demande une version 64 bits de Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "${PRODUIT}" SecProgramme
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !include "${FICHIERS}"
  WriteUninstaller "$INSTDIR\desinstaller.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUIT}.lnk" "$INSTDIR\kelvor.exe"
  !ifdef SIMULATEUR
    CreateShortCut "$SMPROGRAMS\${PRODUIT} (instrument simulé).lnk" "$INSTDIR\kelvor.exe" "--simulateur"
  !endif

  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayName" "${PRODUIT}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\kelvor.exe"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "EstimatedSize" ${TAILLE_KO}
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoRepair" 1

  ; A double-click on a saved experiment opens it.
  WriteRegStr HKLM "Software\Classes\.kelvor" "" "${TYPE_EXPERIENCE}"
  WriteRegStr HKLM "Software\Classes\${TYPE_EXPERIENCE}" "" "Expérience Kelvor"
  WriteRegStr HKLM "Software\Classes\${TYPE_EXPERIENCE}\DefaultIcon" "" "$INSTDIR\kelvor.exe,0"
  WriteRegStr HKLM "Software\Classes\${TYPE_EXPERIENCE}\shell\open\command" "" '"$INSTDIR\kelvor.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Removes what the installer wrote, file by file; the user's Documents\Kurvalis folder
; (settings, spectra, runs) is never touched.
Section "Uninstall"
  SetShellVarContext all
  !include "${SUPPRESSIONS}"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUIT}.lnk"
  Delete "$SMPROGRAMS\${PRODUIT} (instrument simulé).lnk"
  DeleteRegKey HKLM "${CLE_DESINSTALLATION}"
  ReadRegStr $0 HKLM "Software\Classes\.kelvor" ""
  StrCmp $0 "${TYPE_EXPERIENCE}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.kelvor"
  DeleteRegKey HKLM "Software\Classes\${TYPE_EXPERIENCE}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
