@echo off
rem analyze-folder.bat FOLDER [/s] [/force]
rem Runs quorrinbat.exe (from this file's folder) on every media file in
rem FOLDER, with /s in its subfolders too, and writes each report beside its
rem media file, named after its whole name: clip.mpg gives clip.mpg.txt, so
rem a report never takes the name of another file (song.txt beside song.mp3)
rem and clip.mpg and clip.mp4 get one report each. A file whose report is not
rem older than the file itself is passed over, unless /force is given. A file
rem whose path is longer than the tool takes (255 characters) is counted as
rem failed without running the tool, whose refusal box no one would press.
rem A failed run is named on the console and the batch goes on; only when
rem qrn.dll cannot be loaded (which fails every run alike) does it stop.
rem Exit code: 0 nothing failed, 1 a file failed, 2 wrong argument or no folder.
rem
rem File names may hold any character Windows allows in them (blanks,
rem ampersands, percent and exclamation marks, carets, parentheses, Japanese):
rem a name only ever appears as a for variable, which no later step of cmd
rem expands again, and delayed expansion stays off. (Wine's cmd even expands
rem percent signs within a variable's value again, so a name is never read
rem back from a variable with %.)
setlocal EnableExtensions DisableDelayedExpansion
set "tool=%~dp0quorrinbat.exe"
rem By its full path: cmd looks for a bare command name in the current
rem folder first, which is the media folder here.
set "xcopy=%SystemRoot%\System32\xcopy.exe"
set "patterns=*.mpg *.mpeg *.m2p *.vob *.ts *.m2ts *.mts *.mp4 *.m4v *.m4a *.m4b *.mov *.3gp *.mkv *.mka *.webm *.avi *.wav *.w64 *.wma *.wmv *.asf *.flv *.mxf *.dv *.mp3 *.mp2 *.aac *.ac3 *.eac3 *.dts *.flac *.wv *.ape *.mpc *.tak *.tta *.dsf *.dff *.aif *.aiff *.aifc *.caf *.au *.snd *.ogg *.oga *.ogv *.opus *.spx"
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
rem A scratch file for what the length and up-to-date checks print.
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
rem Inside the loop every if takes a parenthesised block: some cmd versions
rem misread the block's end after a bare one. A goto out of the loop does not
rem end it under every cmd: after a stop the remaining files are passed over.
rem The report is up to date when xcopy /d would not copy the media file onto
rem it, that is when the report is not older than its own media file.
for %walk% %%f in (%patterns%) do (
  if not defined stopped (
    set "analyze_folder_media=%%~ff"
    call :begin
    if not defined toolong (
      if not defined force (
        if exist "%%~ff.txt" (
          "%xcopy%" "%%~ff" "%%~ff.txt" /d /l /h /y <nul > "%listing%" 2>nul
          call :judge
        )
      )
    )
    call :progress
    echo %%~ff
    if defined toolong (
      call :refuse
      echo %%~ff
    )
    if defined run (
      "%tool%" -i "%%~ff" -ofilename "%%~nxf.txt" <nul >nul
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

rem Starts a file: toolong when its path (in analyze_folder_media) is longer
rem than the 255 characters the tool takes, which it would refuse with a box
rem no one is there to press. The length is measured without expanding the
rem name: a second cmd lists the variable in UTF-16 (/u), two bytes a
rem character, to a file whose size tells the length ("name=", CR LF).
:begin
set /a index+=1
set "failure="
set "state="
set "toolong="
set "run="
"%ComSpec%" /d /u /c set analyze_folder_media> "%listing%"
for %%s in ("%listing%") do set /a units=%%~zs/2-23
if %units% geq 256 set "toolong=1"
exit /b 0

rem After xcopy /l: it prints a line for each file it would copy, then a line
rem that starts with a count. A single line with the count 0 means nothing to
rem copy: the report is up to date. (Wine's xcopy counts 0 in either case,
rem but prints the same lines.)
:judge
set "lines=0"
set "count="
for /f "usebackq tokens=1" %%c in ("%listing%") do (
  set /a lines+=1
  set "count=%%c"
)
if "%lines%"=="1" if "%count%"=="0" set "state=current"
exit /b 0

rem The start of a progress line; the file's name follows. The tool runs on a
rem file neither up to date nor too long.
:progress
if not defined state if not defined toolong set "run=1"
if "%state%"=="current" (
  <nul set /p "=[%index%/%total%] up to date, passed over: "
  set /a current+=1
) else (
  <nul set /p "=[%index%/%total%] "
)
exit /b 0

rem A path too long for the tool: counted as failed; the file's name ends the
rem line.
:refuse
set /a failed+=1
<nul set /p "=failed (path longer than the 255 characters the tool takes): "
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
