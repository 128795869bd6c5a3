@echo off
rem analyze-folder.bat FOLDER [/s] [/force]
rem Runs quorrinbat.exe (from this file's folder) on every media file in
rem FOLDER, with /s in its subfolders too, and writes each report beside its
rem media file, named after it: clip.mpg gives clip.txt. A file whose report
rem is newer than the file itself is passed over, unless /force is given.
rem A failed run is named on the console and the batch goes on; only when
rem qrn.dll cannot be loaded (which fails every run alike) does it stop.
rem Exit code: 0 nothing failed, 1 a run failed, 2 wrong argument or no folder.
rem
rem File names may hold any character Windows allows in them (blanks,
rem ampersands, percent and exclamation marks, carets, parentheses, Japanese):
rem a name only ever appears as a for variable, which no later step of cmd
rem expands again, and delayed expansion stays off.
setlocal EnableExtensions DisableDelayedExpansion
set "tool=%~dp0quorrinbat.exe"
set "patterns=*.mpg *.mpeg *.m2p *.vob *.ts *.m2ts *.mts *.mp4 *.m4v *.m4a *.mov *.mkv *.webm *.avi *.wav *.mp3 *.mp2 *.flac *.wv *.ogg *.opus"
set "folder="
set "recurse="
set "force="

:arguments
if "%~1"=="" goto checked
if /i "%~1"=="/s" (
  set "recurse=1"
  shift
  goto arguments
)
if /i "%~1"=="/force" (
  set "force=1"
  shift
  goto arguments
)
set "argument=%~1"
if "%argument:~0,1%"=="/" goto usage
if defined folder goto usage
set "folder=%~f1"
shift
goto arguments

:checked
if not defined folder goto usage
if not exist "%folder%\" goto nofolder
rem A scratch file for the listings of the up-to-date check.
set "listing=%TEMP%\analyze-folder-%RANDOM%-%RANDOM%.txt"
set "total=0"
set "index=0"
set "written=0"
set "current=0"
set "failed=0"
set "stopped="
pushd "%folder%"
rem With /s the loops walk the subfolders too. Patterns stay unquoted and
rem without a folder: cmd expands them only so. The first pass counts, so
rem that each progress line can say how many.
set "walk="
if defined recurse set "walk=/r"
for %walk% %%f in (%patterns%) do set /a total+=1
rem Per file: a report is up to date when the newest of the files named like
rem the media file, whatever their extension, is a .txt file (dir sorts one
rem pattern as a whole, not two). The check goes by the extension, not the
rem whole name, which the listing may not keep for characters outside the
rem console's code page.
rem Inside the loop every if takes a parenthesised block: some cmd versions
rem misread the block's end after a bare one. A goto out of the loop does not
rem end it under every cmd: after a stop the remaining files are passed over.
for %walk% %%f in (%patterns%) do (
  if not defined stopped (
    call :begin
    if exist "%%~dpnf.txt" (
      dir /b /a-d /o:-d "%%~dpnf.*" > "%listing%" 2>nul
      set "newest="
      for /f "usebackq eol=| delims=" %%n in ("%listing%") do (
        if not defined newest (
          set "newest=1"
          if /i "%%~xn"==".txt" (
            set "state=current"
          )
        )
      )
    )
    if defined force (
      set "state="
    )
    call :progress
    echo %%~ff
    if not defined state (
      "%tool%" -i "%%~ff" -ofilename "%%~nf.txt" <nul >nul
      call set "code=%%errorlevel%%"
      call :ran
      if defined failure (
        echo %%~ff
      )
    )
  )
)
popd
del "%listing%" 2>nul
if defined stopped echo Stopped: qrn.dll could not be loaded, so no file can be analysed.
echo %written% written, %current% up to date, %failed% failed, of %total%.
if not "%failed%"=="0" exit /b 1
exit /b 0

:begin
set /a index+=1
set "state="
set "failure="
exit /b 0

rem The start of a progress line; the file's name follows.
:progress
if "%state%"=="current" (
  <nul set /p "=[%index%/%total%] up to date, passed over: "
  set /a current+=1
) else (
  <nul set /p "=[%index%/%total%] "
)
exit /b 0

rem After a run: counts it, or starts the line that says why it failed; the
rem file's name ends that line.
:ran
if "%code%"=="0" (
  set /a written+=1
  exit /b 0
)
set /a failed+=1
set "failure=1"
set "meaning=the program ended abnormally"
if "%code%"=="2" set "meaning=an error was shown, the report may be missing"
if "%code%"=="1" set "meaning=qrn.dll could not be loaded"
if "%code%"=="1" set "stopped=1"
<nul set /p "=failed (exit code %code%: %meaning%): "
exit /b 0

:usage
echo usage: analyze-folder.bat FOLDER [/s] [/force]
echo   /s      also the media files in the subfolders of FOLDER
echo   /force  write every report anew, also those newer than their media file
exit /b 2

:nofolder
echo folder not found: "%folder%"
exit /b 2
