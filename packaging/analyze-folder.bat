@echo off
rem analyze-folder.bat FOLDER
rem Runs quorrinbat.exe (from this file's folder) on every media file of
rem FOLDER and writes one report per file beside it, named after the media
rem file: clip.mpg gives clip.txt. Stops at the first run that fails.
rem Exit code: 0 all reports written, 1 a run failed, 2 wrong argument.
setlocal
if "%~1"=="" goto usage
if not exist "%~1\" goto nofolder
set "tool=%~dp0quorrinbat.exe"
set "count=0"
for %%f in ("%~1\*.mpg" "%~1\*.mpeg" "%~1\*.m2p" "%~1\*.vob" "%~1\*.ts" "%~1\*.m2ts" "%~1\*.mts" "%~1\*.mp4" "%~1\*.m4v" "%~1\*.m4a" "%~1\*.mov" "%~1\*.mkv" "%~1\*.webm" "%~1\*.avi" "%~1\*.wav" "%~1\*.mp3" "%~1\*.mp2" "%~1\*.flac" "%~1\*.wv" "%~1\*.ogg" "%~1\*.opus") do (
  set "current=%%~nxf"
  "%tool%" -i "%%~ff" -ofilename "%%~nf.txt"
  if errorlevel 1 goto failed
  set /a count+=1 >nul
)
echo %count% report(s) written.
exit /b 0

:failed
set "code=%errorlevel%"
echo quorrinbat.exe failed on "%current%" with exit code %code%; stopping.
echo   (exit code 1: qrn.dll could not be loaded; 2: no report was written)
exit /b 1

:usage
echo usage: analyze-folder.bat FOLDER
exit /b 2

:nofolder
echo folder not found: "%~1"
exit /b 2
