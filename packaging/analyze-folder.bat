@echo off
rem analyze-folder.bat FOLDER
rem Runs quorrinbat.exe (from this file's folder) on every media file of
rem FOLDER and writes one report per file beside it, named after the media
rem file: clip.mpg gives clip.txt. Stops at the first run that fails.
rem Exit code: 0 all reports written, 1 a run failed, 2 wrong argument.
setlocal
if "%~1"=="" goto usage
set "tool=%~dp0quorrinbat.exe"
rem Patterns without a folder: cmd expands them only when unquoted, and the
rem folder may hold blanks.
if not exist "%~1\" goto nofolder
pushd "%~1"
set "count=0"
set "failed="
rem A goto inside the loop would not end it under every cmd: once a run has
rem failed, the remaining files are passed over instead. The code is taken
rem with "if errorlevel" because %errorlevel% inside a block is expanded
rem before the block runs; a crash gives a negative code.
for %%f in (*.mpg *.mpeg *.m2p *.vob *.ts *.m2ts *.mts *.mp4 *.m4v *.m4a *.mov *.mkv *.webm *.avi *.wav *.mp3 *.mp2 *.flac *.wv *.ogg *.opus) do (
  if not defined failed (
    set "current=%%~nxf"
    "%tool%" -i "%%~ff" -ofilename "%%~nf.txt"
    if errorlevel 2 (
      set "failed=2"
    ) else if errorlevel 1 (
      set "failed=1"
    ) else if not errorlevel 0 (
      set "failed=below 0"
    ) else (
      set /a count+=1 >nul
    )
  )
)
popd
if defined failed goto failed
echo %count% report(s) written.
exit /b 0

:failed
echo quorrinbat.exe failed on "%current%" with exit code %failed%; stopping.
echo   (exit code 1: qrn.dll could not be loaded; 2: no report was written)
exit /b 1

:usage
echo usage: analyze-folder.bat FOLDER
exit /b 2

:nofolder
echo folder not found: "%~1"
exit /b 2
